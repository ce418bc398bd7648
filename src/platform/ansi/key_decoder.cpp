// Terminal key sequences to PC keys; the header lists what is understood.
#include "platform/ansi/key_decoder.h"

#include "platform/codepage/cp437.h"
#include "platform/keys/pc_keys.h"

namespace ansi {

namespace {

constexpr uint8_t kEscape = 27;
constexpr size_t kLongestSequence = 32;  // past this nothing is a key: swallow the rest

using namespace keys;

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8. The BIOS lets Alt
// win over Ctrl, and Ctrl over Shift.
Modifier FromXtermModifier(int parameter) {
  if (parameter < 2) return kPlain;
  const int bits = parameter - 1;
  if (bits & (2 | 8)) return kAlt;
  if (bits & 4) return kCtrl;
  return kShift;
}

// The key of a "ESC [ n ~" sequence, or -1.
int TildeKey(int number) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + number - 17;
    case 23: case 24: return kF1 + 10 + number - 23;
    default: return -1;
  }
}

// The key of the final letter of "ESC [ X" and "ESC O X", or -1.
int LetterKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kF1 + final - 'P';
    default: return -1;
  }
}

// Up to two numeric parameters; false when the text holds anything else, such as
// a private marker or an intermediate byte, which no key sequence here uses.
bool Parameters(const std::string& text, int numbers[2], int* count) {
  numbers[0] = numbers[1] = 0;
  *count = 0;
  bool inNumber = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (*count == 2) return false;
      if (numbers[*count] < 10000) numbers[*count] = numbers[*count] * 10 + (c - '0');
      inNumber = true;
    } else if (c == ';') {
      if (++*count == 2) return false;
      inNumber = false;
    } else {
      return false;
    }
  }
  if (inNumber || *count > 0) ++*count;
  return true;
}

// Any number of numeric parameters after a private marker ('<', '='); false when
// the text holds anything else. Only the first kMaxNumbers are kept.
constexpr int kMaxNumbers = 8;
bool NumberList(const std::string& text, int numbers[kMaxNumbers], int* count) {
  *count = 0;
  for (int i = 0; i < kMaxNumbers; ++i) numbers[i] = 0;
  bool inNumber = false;
  int at = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (at < kMaxNumbers && numbers[at] < 10000) numbers[at] = numbers[at] * 10 + (c - '0');
      inNumber = true;
    } else if (c == ';') {
      ++at;
      inNumber = false;
    } else {
      return false;
    }
  }
  if (inNumber || at > 0) ++at;
  *count = at < kMaxNumbers ? at : kMaxNumbers;
  return true;
}

// The keys of SyncTERM and SCO that are "ESC [" and one letter, or -1.
int BbsLetterKey(char final) {
  switch (final) {
    case '@': case 'L': return kIns;
    case 'K': return kEnd;
    case 'V': case 'I': return kPgUp;
    case 'U': case 'G': return kPgDn;
    case 'M': case 'N': case 'O': case 'P': case 'Q': case 'R': case 'S': case 'T': return kF1 + final - 'M';
    case 'W': return kF1 + 10;
    case 'X': return kF1 + 11;
    default: return -1;
  }
}

// A colour as X11 parses "rgb:r/g/b": each component 1 to 4 hex digits, scaled
// to 16 bits. False for anything else.
bool ColourFromText(const std::string& text, uint16_t rgb[3]) {
  if (text.compare(0, 4, "rgb:") != 0) return false;
  size_t at = 4;
  for (int component = 0; component < 3; ++component) {
    if (component > 0 && (at >= text.size() || text[at++] != '/')) return false;
    unsigned value = 0;
    int digits = 0;
    for (; at < text.size() && text[at] != '/'; ++at, ++digits) {
      const char c = text[at];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0 || digits == 4) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    if (digits == 0) return false;
    const unsigned full = (1u << (4 * digits)) - 1;
    rgb[component] = static_cast<uint16_t>((value * 0xFFFFu + full / 2) / full);
  }
  return at == text.size();
}

// The longest OSC string kept: "4;255;rgb:ffff/ffff/ffff" and some.
constexpr size_t kLongestString = 40;

}  // namespace

KeyDecoder::KeyDecoder(const TerminalProfile& profile, int escapeTimeoutMs)
    : bbs_(profile.style == TerminalStyle::kAnsiBbs), cp437Input_(bbs_ || !profile.utf8), escapeTimeoutMs_(escapeTimeoutMs) {}

int EscapeTimeoutFromText(const char* text) {
  if (text == nullptr || *text == 0) return kDefaultEscapeTimeoutMs;
  int value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return kDefaultEscapeTimeoutMs;
    value = value * 10 + (*c - '0');
    if (value > kLongestEscapeTimeoutMs) return kDefaultEscapeTimeoutMs;
  }
  return value;
}

bool KeyDecoder::TakeReply(TerminalReply* reply) {
  if (replies_.empty()) return false;
  *reply = replies_.front();
  replies_.erase(replies_.begin());
  return true;
}

void KeyDecoder::Reply(const TerminalReply& reply) {
  if (replies_.size() < kReplyLimit) replies_.push_back(reply);
}

// The ANSI-BBS forms of "ESC [ middle final": replies and the keys that clash
// with other meanings elsewhere. True when the sequence was one of them.
bool KeyDecoder::BbsSequence(const std::string& middle, char final, std::vector<emulated::Key>& keys) {
  if (final == 'c' && !middle.empty() && (middle[0] == '<' || middle[0] == '=')) {
    int numbers[kMaxNumbers], count;
    if (!NumberList(middle.substr(1), numbers, &count)) return true;
    TerminalReply reply{};
    if (middle[0] == '<') {
      reply.kind = TerminalReply::Kind::kDeviceAttributes;
      for (int i = 0; i < count; ++i) reply.settablePalette = reply.settablePalette || numbers[i] == 3;
      Reply(reply);
    } else if (count >= 7 && numbers[0] == 67 && numbers[1] == 84 && numbers[2] == 101 && numbers[3] == 114 &&
               numbers[4] == 109) {  // "CTerm"
      reply.kind = TerminalReply::Kind::kCtermVersion;
      reply.major = numbers[5];
      reply.minor = numbers[6];
      Reply(reply);
    }
    return true;
  }
  int numbers[2], count;
  if (!Parameters(middle, numbers, &count)) return false;
  if (final == 'R' && count == 2) {
    TerminalReply reply{};
    reply.kind = TerminalReply::Kind::kCursorPosition;
    reply.row = numbers[0];
    reply.column = numbers[1];
    Reply(reply);
    return true;
  }
  const int key = count == 0 ? BbsLetterKey(final) : -1;
  if (key < 0) return false;
  Emit(Extended(key), keys);
  return true;
}

void KeyDecoder::AddKeySequence(const std::string& bytes, uint8_t scanCode) {
  if (bytes.size() < 2 || bytes.size() > kLongestSequence || bytes[0] != kEscape) return;
  added_.push_back(Added{bytes, scanCode});
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t length, std::vector<emulated::Key>& keys) {
  for (size_t i = 0; i < length; ++i) Byte(bytes[i], keys);
}

void KeyDecoder::Timeout(std::vector<emulated::Key>& keys) {
  if (kind_ == Kind::kEscape && sequence_.size() == 1) Emit(kEscapeKey, keys);
  Drop();
  utf8Needed_ = 0;
}

void KeyDecoder::BeginEscape() {
  sequence_.assign(1, static_cast<char>(kEscape));
  kind_ = Kind::kEscape;
}

void KeyDecoder::Drop() {
  sequence_.clear();
  kind_ = Kind::kNone;
  overlong_ = false;
  stringEscape_ = false;
  string_.clear();
  mouseBytes_ = 0;
}

// A whole string: an OSC that is a palette entry "4 ; n ; colour" is a reply.
void KeyDecoder::FinishString() {
  const bool osc = sequence_ == "\x1b]" && !overlong_;
  const std::string text = string_;
  Drop();
  if (!osc || text.compare(0, 2, "4;") != 0) return;
  size_t at = 2;
  int index = 0, digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3; ++at, ++digits)
    index = index * 10 + (text[at] - '0');
  if (digits == 0 || index > 255 || at >= text.size() || text[at] != ';') return;
  TerminalReply reply{};
  reply.kind = TerminalReply::Kind::kPaletteColour;
  reply.index = index;
  if (ColourFromText(text.substr(at + 1), reply.rgb)) Reply(reply);
}

void KeyDecoder::Emit(emulated::Key key, std::vector<emulated::Key>& keys) {
  // An extended key's character is 0, so a paste drops it as well.
  if (pasting_ && (key.character < 32 || key.character == 127)) return;
  keys.push_back(key);
}

void KeyDecoder::Byte(uint8_t byte, std::vector<emulated::Key>& keys) {
  if (enterPairPending_) {
    // Telnet's Enter is CR LF or CR NUL; some clients send CR alone.
    enterPairPending_ = false;
    if (kind_ == Kind::kNone && (byte == 10 || byte == 0)) return;
  }
  if (kind_ == Kind::kNone) {
    PlainByte(byte, keys);
    return;
  }
  if (kind_ == Kind::kMouse) {
    // An X10 mouse report: three raw bytes after "ESC [ M", whatever they are.
    if (--mouseBytes_ == 0) Drop();
    return;
  }
  if (kind_ == Kind::kString) {
    // A terminal's reply (OSC, DCS, APC, PM, SOS): everything up to BEL or
    // ESC \ is swallowed. An Escape followed by anything else begins afresh.
    if (stringEscape_) {
      if (byte == '\\') {
        FinishString();
        return;
      }
      Drop();
      BeginEscape();
      Byte(byte, keys);
      return;
    }
    if (byte == kEscape) {
      stringEscape_ = true;
    } else if (byte == 7) {
      FinishString();
    } else if (string_.size() < kLongestString) {
      string_ += static_cast<char>(byte);
    } else {
      overlong_ = true;  // longer than any reply kept: swallowed all the same
    }
    return;
  }
  if (byte == kEscape) {
    // A new sequence starts: whatever came before it is cut short. Escape Escape
    // is a lone Escape followed by whatever the second one begins.
    if (kind_ == Kind::kEscape) Emit(kEscapeKey, keys);
    Drop();
    BeginEscape();
    return;
  }
  if (byte < 0x20 || byte >= 0x80) {
    // Not part of any escape sequence: the sequence was garbage, and the byte is
    // a key of its own.
    Drop();
    PlainByte(byte, keys);
    return;
  }
  if (overlong_) {
    if (byte >= 0x40 && byte <= 0x7E) Drop();
    return;
  }
  sequence_ += static_cast<char>(byte);
  if (sequence_.size() > kLongestSequence) {
    overlong_ = true;
    if (byte >= 0x40 && byte <= 0x7E) Drop();
    return;
  }
  switch (kind_) {
    case Kind::kEscape:
      if (byte == '[') {
        kind_ = Kind::kCsi;
      } else if (byte == 'O') {
        kind_ = Kind::kSs3;
      } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
        kind_ = Kind::kString;
      } else {
        Finish(keys);
      }
      return;
    case Kind::kCsi:
      if (sequence_.size() == 3 && byte == '[') {
        kind_ = Kind::kLinuxFunction;
      } else if (sequence_.size() == 3 && byte == 'M' && !bbs_) {
        kind_ = Kind::kMouse;
        mouseBytes_ = 3;
      } else if ((byte >= 0x40 && byte <= 0x7E) || (byte == '$' && sequence_.size() > 3)) {
        // rxvt ends Shift-modified keys with '$', which is otherwise an
        // intermediate byte; no key sequence has intermediates, so this is safe.
        Finish(keys);
      }
      return;
    case Kind::kSs3:
      if (byte < '0' || byte > '9') Finish(keys);
      return;
    case Kind::kLinuxFunction:
      Finish(keys);
      return;
    default:
      return;
  }
}

void KeyDecoder::PlainByte(uint8_t byte, std::vector<emulated::Key>& keys) {
  if (cp437Input_ && byte >= 0x80) {
    Emit({byte, 0}, keys);  // code page 437, as the terminal sends it
    return;
  }
  if (utf8Needed_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
      if (--utf8Needed_ == 0) {
        const int code = utf8Value_ >= 0x80 ? cp437::FromCodePoint(utf8Value_) : -1;  // overlong forms are refused
        // U+2400 is only the stand-in glyph of byte 0: a key of character 0 and
        // scan code 0 is no key that a PC keyboard gives.
        if (code > 0) Emit({static_cast<uint8_t>(code), 0}, keys);
      }
      return;
    }
    utf8Needed_ = 0;  // a broken character: drop it, and take this byte afresh
  }
  if (byte == kEscape) {
    BeginEscape();
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Needed_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8Value_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
  } else if (byte >= 0x80) {
    // a stray continuation byte or an impossible lead: nothing
  } else if (byte == 127 || byte == 8) {
    Emit(kBackspaceKey, keys);
  } else if (byte == 13) {
    Emit(kEnterKey, keys);
    enterPairPending_ = bbs_;
  } else if (byte == 9) {
    Emit(kTabKey, keys);
  } else if (byte == 0) {
    Emit(kCtrlAtKey, keys);
  } else {
    Emit({byte, 0}, keys);
  }
}

void KeyDecoder::Finish(std::vector<emulated::Key>& keys) {
  const std::string sequence = sequence_;
  const Kind kind = kind_;
  Drop();
  for (const Added& added : added_) {
    if (added.bytes == sequence) {
      Emit({0, added.scanCode}, keys);
      return;
    }
  }
  const char final = sequence.back();
  if (kind == Kind::kEscape) {
    // Alt and a letter or a digit; Escape and anything else means nothing.
    emulated::Key alt;
    if (AltKey(final, &alt)) Emit(alt, keys);
    return;
  }
  if (kind == Kind::kLinuxFunction) {
    if (final >= 'A' && final <= 'E') Emit(Extended(kF1 + final - 'A'), keys);
    return;
  }
  // Between the introducer ("ESC [" or "ESC O") and the final byte.
  const std::string middle = sequence.substr(2, sequence.size() - 3);
  if (kind == Kind::kCsi && final == 'c' && !middle.empty() && middle[0] == '?') {
    int numbers[kMaxNumbers], count;
    if (NumberList(middle.substr(1), numbers, &count)) {
      TerminalReply reply{};
      reply.kind = TerminalReply::Kind::kPrimaryAttributes;
      Reply(reply);
    }
    return;
  }
  if (bbs_ && kind == Kind::kCsi && BbsSequence(middle, final, keys)) return;
  int numbers[2];
  int count;
  if (!Parameters(middle, numbers, &count)) return;
  if (kind == Kind::kSs3) {
    // Some terminals put the modifier straight after "ESC O".
    const Modifier modifier = FromXtermModifier(count > 0 ? numbers[0] : 1);
    const int key = LetterKey(final);
    if (key >= 0) Emit(Extended(key, modifier), keys);
    if (final >= 'a' && final <= 'd') Emit(Extended(LetterKey(static_cast<char>(final - 32)), kCtrl), keys);
    if (final == 'M') Emit(kEnterKey, keys);  // the keypad's Enter
    return;
  }
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (count == 1 && numbers[0] == 200) {
      pasting_ = true;
      return;
    }
    if (count == 1 && numbers[0] == 201) {
      pasting_ = false;
      return;
    }
    const int key = count > 0 ? TildeKey(numbers[0]) : -1;
    if (key < 0) return;
    Modifier modifier = FromXtermModifier(count == 2 ? numbers[1] : 1);
    if (final == '$') modifier = kShift;
    if (final == '^' || final == '@') modifier = kCtrl;
    if (final != '~' && count != 1) return;
    Emit(Extended(key, modifier), keys);
    return;
  }
  if (final == 'Z' && count == 0) {
    Emit(kShiftTabKey, keys);
    return;
  }
  if (final >= 'a' && final <= 'd' && count == 0) {
    Emit(Extended(LetterKey(static_cast<char>(final - 32)), kShift), keys);
    return;
  }
  const int key = LetterKey(final);
  if (key < 0) return;
  // "ESC [ A" alone, or "ESC [ 1 ; mod A" with a modifier.
  if (count == 0) {
    Emit(Extended(key), keys);
  } else if (count == 2 && numbers[0] == 1) {
    Emit(Extended(key, FromXtermModifier(numbers[1])), keys);
  } else if (count == 1 && numbers[0] == 1) {
    Emit(Extended(key), keys);
  }
}

}  // namespace ansi
