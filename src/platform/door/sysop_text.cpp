// Escaping for the sysop's log.
#include "platform/door/sysop_text.h"

#include <stdio.h>

#include "platform/codepage/cp437.h"

namespace door {

namespace {

void AppendEscaped(std::string& out, const char* form, unsigned value) {
  char escape[16];
  snprintf(escape, sizeof escape, form, value);
  out += escape;
}

// Characters that reorder or break the text around them on a terminal that
// follows Unicode (line and paragraph separators, the direction marks and
// overrides, the byte order mark), and spaces other than the space, which look
// like one in a line the sysop reads (a name "Ann\u00a0B" is not "Ann B").
bool Misleads(char32_t c) {
  return (c >= 0x2028 && c <= 0x202F) || (c >= 0x2066 && c <= 0x2069) || (c >= 0x2000 && c <= 0x200F) ||
         c == 0x061C || c == 0xFEFF || c == 0xA0 || c == 0xAD || c == 0x1680 || c == 0x205F || c == 0x3000;
}

// A code point as the log shows it.
void AppendShown(std::string& out, char32_t codePoint, bool backslash = true) {
  if (codePoint < 0x20 || codePoint == 0x7F)
    AppendEscaped(out, "\\x%02x", static_cast<unsigned>(codePoint));
  else if ((codePoint >= 0x80 && codePoint < 0xA0) || Misleads(codePoint))
    AppendEscaped(out, "\\u%04x", static_cast<unsigned>(codePoint));
  else if (codePoint == '\\' && backslash)
    out += "\\\\";
  else
    cp437::AppendUtf8(out, codePoint);
}

std::string EscapedUtf8(const std::string& bytes, bool backslash) {
  std::string out;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t start = at;
    const long codePoint = cp437::DecodeUtf8(bytes, &at);
    if (codePoint >= 0) {
      AppendShown(out, static_cast<char32_t>(codePoint), backslash);
      continue;
    }
    for (size_t i = start; i < at; ++i) AppendEscaped(out, "\\x%02x", static_cast<uint8_t>(bytes[i]));
  }
  return out;
}

}  // namespace

std::string FromCp437(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // Below 32 and 127 the byte is the control itself, not the glyph a PC shows for it.
    AppendShown(out, byte < 0x20 || byte == 0x7F ? byte : cp437::Glyph(byte));
  }
  return out;
}

std::string FromUtf8(const std::string& bytes) { return EscapedUtf8(bytes, true); }

std::string SafeLine(const std::string& line) { return EscapedUtf8(line, false); }

std::string Quoted(const std::string& escaped) {
  std::string out = "\"";
  for (const char c : escaped) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace door
