// The sysop log's escaping on any bytes.
//
// What must hold: whatever comes in, what goes out is UTF-8 with no C0, DEL or
// C1 control and no character that reorders a line; UTF-8 text that needs no
// escape comes out as it went in; and checking a line once more (SafeLine)
// changes nothing in text already escaped, so nothing is escaped twice.
#include <cstdint>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/door/sysop_text.h"
#include "platform/codepage/cp437.h"

using fuzz_support::Finding;

namespace {

// Each character, or -1 for a byte that is no UTF-8: neither a control, nor one
// that reorders a line, nor a space that is not the space.
bool Harmless(long c) {
  return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0x2028 && c <= 0x202F) &&
         !(c >= 0x2066 && c <= 0x2069) && !(c >= 0x2000 && c <= 0x200F) && c != 0x061C && c != 0xFEFF &&
         c != 0xA0 && c != 0xAD && c != 0x1680 && c != 0x205F && c != 0x3000;
}

bool FitForTheLog(const std::string& text) {
  size_t at = 0;
  while (at < text.size())
    if (!Harmless(cp437::DecodeUtf8(text, &at))) return false;
  return true;
}

void Check(const char* what, const std::string& in, const std::string& out) {
  if (!FitForTheLog(out)) Finding(std::string(what) + " let a control through: " + in);
  if (door::SafeLine(out) != out) Finding(std::string(what) + " gave text that SafeLine changes: " + out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Check("FromCp437", text, door::FromCp437(text));
  Check("FromUtf8", text, door::FromUtf8(text));
  Check("SafeLine", text, door::SafeLine(text));
  Check("Quoted", text, door::Quoted(door::FromUtf8(text)));
  if (FitForTheLog(text) && text.find('\\') == std::string::npos && door::FromUtf8(text) != text)
    Finding("harmless UTF-8 changed: " + text);
  return 0;
}
