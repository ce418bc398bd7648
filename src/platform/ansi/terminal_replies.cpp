// A terminal's answers out of its sequences; the header lists the forms.
#include "platform/ansi/terminal_replies.h"

namespace ansi {

namespace {

// A colour as X11 parses "rgb:r/g/b": each component 1 to 4 hex digits, scaled
// to 16 bits. False for anything else.
bool ColourFromText(const uint8_t* text, size_t length, uint16_t rgb[3]) {
  // The length is tested first, so the four bytes read here exist; the prefix is matched in lower
  // case only.
  if (length < 4 || text[0] != 'r' || text[1] != 'g' || text[2] != 'b' || text[3] != ':') return false;
  size_t at = 4;
  for (int component = 0; component < 3; ++component) {
    // Past the first component a '/' must stand here, and at++ steps over it.
    if (component > 0 && (at >= length || text[at++] != '/')) return false;
    unsigned value = 0;
    int digits = 0;
    for (; at < length && text[at] != '/'; ++at, ++digits) {
      const uint8_t c = text[at];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      // A fifth digit is refused, which keeps value within 16 bits.
      if (digit < 0 || digits == 4) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    // An empty component, as in "rgb:ff//00", ends here; without this, full would be 0 and the
    // division below would fail.
    if (digits == 0) return false;
    const unsigned full = (1u << (4 * digits)) - 1;
    // Rounded to the nearest, so that full scale stays full scale: "f" gives 0xFFFF, "8" gives
    // 0x8888 and "80" gives 0x8080. The largest product, 0xFFFF * 0xFFFF plus the half, still fits
    // 32 bits.
    rgb[component] = static_cast<uint16_t>((value * 0xFFFFu + full / 2) / full);
  }
  // The third component also stops at a '/', so a fourth one leaves bytes over and fails here.
  return at == length;
}

// Numbers and ';' alone after the marker, as every answer here has.
bool PlainNumbers(const ecma48::Sequence& s) { return !s.unusual && s.intermediateCount == 0; }

}  // namespace

ReplyForm ReadReply(const ecma48::Sequence& s, bool bbs, TerminalReply* reply) {
  // Up to here *reply is untouched; past it, it is reset even when the result is kNone.
  if (s.introducer != '[' || s.Overlong()) return ReplyForm::kNone;
  *reply = TerminalReply{};
  if (s.final == 'c' && s.marker == '?') {
    reply->kind = TerminalReply::Kind::kPrimaryAttributes;
    return PlainNumbers(s) ? ReplyForm::kReply : ReplyForm::kMalformed;
  }
  // Primary attributes are tested above this line because both profiles take them.
  if (!bbs) return ReplyForm::kNone;
  if (s.final == 'c' && (s.marker == '<' || s.marker == '=')) {
    if (!PlainNumbers(s)) return ReplyForm::kMalformed;
    const uint16_t* n = s.parameters;
    if (s.marker == '<') {
      reply->kind = TerminalReply::Kind::kDeviceAttributes;
      // The 3 may stand anywhere in the list.
      for (int i = 0; i < s.parameterCount; ++i) reply->settablePalette = reply->settablePalette || n[i] == 3;
      return ReplyForm::kReply;
    }
    // The count is tested first, so n[5] and n[6] exist.
    if (s.parameterCount >= 7 && n[0] == 67 && n[1] == 84 && n[2] == 101 && n[3] == 114 && n[4] == 109) {  // "CTerm"
      reply->kind = TerminalReply::Kind::kCtermVersion;
      reply->major = n[5];
      reply->minor = n[6];
      return ReplyForm::kReply;
    }
    return ReplyForm::kMalformed;
  }
  // Any other count of parameters falls through to kNone, not kMalformed: a bare ESC [ R is still
  // a key in the tables.
  if (s.final == 'R' && s.parameterCount == 2 && s.marker == 0 && PlainNumbers(s)) {
    reply->kind = TerminalReply::Kind::kCursorPosition;
    reply->row = s.parameters[0];
    reply->column = s.parameters[1];
    return ReplyForm::kReply;
  }
  return ReplyForm::kNone;
}

// "4 ; n ; colour" is a palette entry.
bool ReadStringReply(const ecma48::String& text, TerminalReply* reply) {
  if (text.Overlong() || text.length < 2 || text.bytes[0] != '4' || text.bytes[1] != ';') return false;
  size_t at = 2;
  int index = 0, digits = 0;
  // Three digits at most: a fourth stops the loop and then fails the test for ';', while 256 to
  // 999 fail the range test.
  for (; at < text.length && text.bytes[at] >= '0' && text.bytes[at] <= '9' && digits < 3; ++at, ++digits)
    index = index * 10 + (text.bytes[at] - '0');
  if (digits == 0 || index > 255 || at >= text.length || text.bytes[at] != ';') return false;
  *reply = TerminalReply{};
  reply->kind = TerminalReply::Kind::kPaletteColour;
  reply->index = index;
  // For "4;1;rgb:ff/00/00", at is 3, the second ';', and the colour begins at byte 4. When the
  // colour is refused, *reply already holds the kind and index, so only the result tells whether
  // it counts.
  return ColourFromText(text.bytes + at + 1, text.length - at - 1, reply->rgb);
}

// next is not yet part of text, so it is judged by what came before it.
bool MayBeStringReply(const ecma48::String& text, uint8_t next) {
  if (text.Overlong()) return true;  // past what a person types in one go: a terminal's
  if (next < 0x20 || next > 0x7E) return false;
  bool semicolon = false;
  for (size_t i = 0; i < text.length && !semicolon; ++i) semicolon = text.bytes[i] == ';';
  if (semicolon) return true;
  // No ';' so far: only the number may go on, or its ';' may end it, and that not as the first
  // byte.
  return (next >= '0' && next <= '9') || (next == ';' && text.length > 0);
}

}  // namespace ansi
