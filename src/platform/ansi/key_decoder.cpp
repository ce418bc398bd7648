// Terminal key sequences to PC keys; the header lists what is understood.
#include "platform/ansi/key_decoder.h"

#include "platform/ansi/key_tables.h"
#include "platform/codepage/cp437.h"
#include "platform/keys/pc_keys.h"

namespace ansi {

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kBell = 7;

using namespace keys;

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

void KeyDecoder::AddKeySequence(const std::string& bytes, uint8_t scanCode) {
  if (bytes.size() < 2 || bytes.size() > ecma48::kLongestSequence || bytes[0] != kEscape) return;
  added_.push_back(Added{bytes, scanCode});
}

bool KeyDecoder::AddedKey(const std::string& bytes, std::vector<emulated::Key>& keys) {
  for (const Added& added : added_) {
    if (added.bytes == bytes) {
      Emit({0, added.scanCode}, keys);
      return true;
    }
  }
  return false;
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t length, std::vector<emulated::Key>& keys) {
  for (size_t i = 0; i < length; ++i) Byte(bytes[i], keys);
}

void KeyDecoder::Timeout(std::vector<emulated::Key>& keys) {
  // A string that never ended is no terminal's answer: a person's keys.
  if (tokens_.InString()) TypeString(keys);
  if (tokens_.AtLoneEscape() || tokens_.AtStringEscape()) Emit(kEscapeKey, keys);
  tokens_.Reset();
  follow_ = Follow::kNone;
  utf8_.clear();
}

void KeyDecoder::TypeString(std::vector<emulated::Key>& keys) {
  const ecma48::String& text = tokens_.LastString();
  if (text.Overlong()) return;
  for (size_t i = 0; i < text.length; ++i) PlainByte(text.bytes[i], keys);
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
    if (!Pending() && (byte == 10 || byte == 0)) return;
  }
  if (FollowByte(byte, keys)) return;
  if (!utf8_.empty()) {
    if ((byte & 0xC0) == 0x80) {
      utf8_ += static_cast<char>(byte);
      Utf8Joined(keys);
      return;
    }
    utf8_.clear();  // a broken character: drop it, and take this byte afresh
  }
  if (tokens_.InString() && !tokens_.AtStringEscape() && byte != kBell && byte != kEscape &&
      !ansi::MayBeStringReply(tokens_.LastString(), byte)) {
    TypeString(keys);
    tokens_.Reset();
  }
  // Escape Escape is a lone Escape followed by whatever the second one begins; in
  // a string, which no terminal ends so, the keys of a person typed before it.
  if (byte == kEscape && tokens_.AtStringEscape()) TypeString(keys);
  if (byte == kEscape && (tokens_.AtLoneEscape() || tokens_.AtStringEscape())) Emit(kEscapeKey, keys);
  switch (tokens_.Feed(byte)) {
    case ecma48::Event::kNone:
      return;
    case ecma48::Event::kText:
      PlainByte(byte, keys);
      return;
    case ecma48::Event::kEscape:
      Escape(static_cast<char>(byte), keys);
      return;
    case ecma48::Event::kSequence:
      Sequence(tokens_.Last(), keys);
      return;
    case ecma48::Event::kString: {
      TerminalReply reply;
      if (ReadStringReply(tokens_.LastString(), &reply)) Reply(reply);
      return;
    }
  }
}

// The Linux console's F1-F5 and X10 mouse reports go on past a whole sequence.
bool KeyDecoder::FollowByte(uint8_t byte, std::vector<emulated::Key>& keys) {
  if (follow_ == Follow::kMouse) {
    // Three raw bytes after "ESC [ M", whatever they are.
    if (--mouseBytes_ == 0) follow_ = Follow::kNone;
    return true;
  }
  if (follow_ != Follow::kLinuxFunction) return false;
  follow_ = Follow::kNone;
  if (byte == kEscape || byte < 0x20 || byte >= 0x80) return false;  // cut short: the byte acts
  if (AddedKey(followed_ + static_cast<char>(byte), keys)) return true;
  const int key = LinuxFunctionKey(static_cast<char>(byte));
  if (key >= 0) Emit(Extended(key), keys);
  return true;
}

void KeyDecoder::PlainByte(uint8_t byte, std::vector<emulated::Key>& keys) {
  if (cp437Input_ && byte >= 0x80) {
    Emit({byte, 0}, keys);  // code page 437, as the terminal sends it
  } else if (byte >= 0x80) {
    if (cp437::Utf8Length(byte) > 1) utf8_.assign(1, static_cast<char>(byte));
    // else a stray continuation byte or an impossible lead: nothing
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

// A continuation byte has joined utf8_: once the character is whole, its key.
void KeyDecoder::Utf8Joined(std::vector<emulated::Key>& keys) {
  if (utf8_.size() < static_cast<size_t>(cp437::Utf8Length(static_cast<uint8_t>(utf8_[0])))) return;
  size_t at = 0;
  const long codePoint = cp437::DecodeUtf8(utf8_, &at);  // overlong forms are refused
  utf8_.clear();
  const int code = codePoint < 0 ? -1 : cp437::FromCodePoint(static_cast<char32_t>(codePoint));
  // U+2400 is only the stand-in glyph of byte 0: a key of character 0 and scan
  // code 0 is no key that a PC keyboard gives.
  if (code > 0) Emit({static_cast<uint8_t>(code), 0}, keys);
}

void KeyDecoder::Escape(char final, std::vector<emulated::Key>& keys) {
  if (AddedKey(std::string{static_cast<char>(kEscape), final}, keys)) return;
  // Alt and a letter or a digit; Escape and anything else means nothing.
  emulated::Key alt;
  if (AltKey(final, &alt)) Emit(alt, keys);
}

// SyncTERM's and SCO's keys that clash with other meanings elsewhere.
bool KeyDecoder::BbsKey(const ecma48::Sequence& s, std::vector<emulated::Key>& keys) {
  if (s.introducer != '[' || s.marker != 0 || s.unusual || s.intermediateCount > 0 || s.parameterCount > 0) return false;
  const int key = BbsLetterKey(s.final);
  if (key < 0) return false;
  Emit(Extended(key), keys);
  return true;
}

void KeyDecoder::Sequence(const ecma48::Sequence& s, std::vector<emulated::Key>& keys) {
  if (s.Overlong()) return;  // longer than any key: swallowed
  const std::string bytes(reinterpret_cast<const char*>(s.bytes), s.length);
  if (s.introducer == '[' && s.length == 3 && s.final == '[') {
    follow_ = Follow::kLinuxFunction;
    followed_ = bytes;
    return;
  }
  if (s.introducer == '[' && s.length == 3 && s.final == 'M' && !bbs_) {
    follow_ = Follow::kMouse;
    mouseBytes_ = 3;
    return;
  }
  if (AddedKey(bytes, keys)) return;
  TerminalReply reply;
  const ReplyForm form = ReadReply(s, bbs_, &reply);
  if (form == ReplyForm::kReply) Reply(reply);
  if (form != ReplyForm::kNone) return;
  if (bbs_ && BbsKey(s, keys)) return;
  // No key sequence has a private marker, an intermediate byte or more than two numbers.
  if (s.marker != 0 || s.unusual || s.intermediateCount > 0 || s.parameterCount > 2) return;
  const int count = s.parameterCount;
  const uint16_t* numbers = s.parameters;
  const char final = s.final;
  if (s.introducer == 'O') {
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
