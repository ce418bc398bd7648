// ECMA-48 sequences out of a byte stream; the header lists the forms.
#include "platform/ecma48/tokenizer.h"

namespace ecma48 {

namespace {

constexpr uint8_t kEscapeByte = 27;
constexpr uint8_t kBell = 7;

bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void Tokenizer::Keep(uint8_t byte) {
  if (sequence_.length < kLongestSequence) sequence_.bytes[sequence_.length] = byte;
  ++sequence_.length;
}

void Tokenizer::Begin(char introducer) {
  sequence_ = Sequence{};
  sequence_.introducer = introducer;
  Keep(kEscapeByte);
  Keep(static_cast<uint8_t>(introducer));
  intermediates_ = false;
  phase_ = Phase::kSequence;
}

// Numbers and ';' make the parameters; a count one past the limit marks that
// further ones are being dropped. A private marker counts only in first place.
void Tokenizer::TakeParameterByte(uint8_t byte) {
  Sequence& s = sequence_;
  if (intermediates_) s.unusual = true;
  if (byte != ';' && (byte < '0' || byte > '9')) {
    if (s.length == 3 && byte >= '<') s.marker = static_cast<char>(byte);
    else s.unusual = true;
    return;
  }
  if (s.parameterCount == 0) {
    s.parameters[0] = 0;
    s.parameterCount = 1;
  }
  if (byte == ';') {
    if (s.parameterCount < kMaxParameters) s.parameters[s.parameterCount] = 0;
    if (s.parameterCount <= kMaxParameters) ++s.parameterCount;
    return;
  }
  if (s.parameterCount > kMaxParameters) return;
  uint16_t& p = s.parameters[s.parameterCount - 1];
  const int value = p * 10 + (byte - '0');
  p = static_cast<uint16_t>(value > kMaxParameter ? kMaxParameter : value);
}

Event Tokenizer::Finish(uint8_t final) {
  phase_ = Phase::kText;
  sequence_.final = static_cast<char>(final);
  if (sequence_.parameterCount > kMaxParameters) sequence_.parameterCount = kMaxParameters;
  return Event::kSequence;
}

Event Tokenizer::Feed(uint8_t byte) {
  switch (phase_) {
    case Phase::kText:
      if (byte != kEscapeByte) return Event::kText;
      sequence_.length = 0;
      Keep(kEscapeByte);
      phase_ = Phase::kEscape;
      return Event::kNone;
    case Phase::kEscape:
      if (byte == kEscapeByte) return Event::kNone;  // the first one is dropped
      if (byte < 0x20 || byte >= 0x80) {
        phase_ = Phase::kText;
        return Event::kText;
      }
      if (byte == '[' || (byte == 'O' && dialect_.singleShift)) {
        Begin(static_cast<char>(byte));
      } else if (byte == ']' && dialect_.commandStrings) {
        string_.length = 0;
        phase_ = Phase::kString;
      } else {
        phase_ = Phase::kText;
        sequence_.introducer = 0;
        sequence_.final = static_cast<char>(byte);
        Keep(byte);
        return Event::kEscape;
      }
      return Event::kNone;
    case Phase::kQuoted:
      if (byte == '"') phase_ = Phase::kSequence;
      return Event::kNone;
    case Phase::kString:
      if (byte == kBell) {
        phase_ = Phase::kText;
        return Event::kString;
      }
      if (byte == kEscapeByte) {
        phase_ = Phase::kStringEscape;
      } else {
        if (string_.length < kLongestString) string_.bytes[string_.length] = byte;
        ++string_.length;
      }
      return Event::kNone;
    case Phase::kStringEscape:
      if (byte == '\\') {
        phase_ = Phase::kText;
        return Event::kString;
      }
      // Not its end: the Escape begins a sequence of its own.
      sequence_.length = 0;
      Keep(kEscapeByte);
      phase_ = Phase::kEscape;
      return Feed(byte);
    case Phase::kSequence:
      break;
  }
  if (byte == kEscapeByte) {
    sequence_.length = 0;  // a new sequence abandons the unfinished one
    Keep(kEscapeByte);
    phase_ = Phase::kEscape;
    return Event::kNone;
  }
  if (byte < 0x20 || (byte >= 0x80 && dialect_.highBytesCut)) {
    phase_ = Phase::kText;  // so does a control byte, which is text of its own
    return Event::kText;
  }
  if (byte >= 0x80) return Event::kNone;
  Keep(byte);
  if (sequence_.introducer == 'O') {
    if (byte >= '0' && byte <= '9') {
      TakeParameterByte(byte);
      return Event::kNone;
    }
    return Finish(byte);
  }
  if (byte >= 0x30 && byte <= 0x3F) {
    TakeParameterByte(byte);
  } else if (byte == '"' && dialect_.quotedTexts) {
    phase_ = Phase::kQuoted;
  } else if (IsFinal(byte) || (byte == '$' && dialect_.dollarEnds && sequence_.length > 3)) {
    return Finish(byte);
  } else if (byte < 0x30) {
    ++sequence_.intermediateCount;
    intermediates_ = true;
  } else {
    sequence_.unusual = true;  // DEL, which no sequence holds
  }
  return Event::kNone;
}

}  // namespace ecma48
