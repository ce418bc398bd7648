// ECMA-48 escape and control sequences cut out of a byte stream: bytes in, one
// event a byte out, no I/O and no heap. The console device's ANSI driver reads the
// stored screens through it, the key decoder a terminal's keys and answers; each
// turns the sequences into what they mean to it.
//
//   ESC F                  an escape sequence, F any byte from 0x20 to 0x7E
//   ESC [ P... I... F      a control sequence: parameter bytes 0x30-0x3F (numbers,
//                          ';', a private marker < = > ?), intermediate bytes
//                          0x20-0x2F, a final byte 0x40-0x7E
//   ESC O n... F           xterm's single-shift keys, with a numeric modifier
//   ESC ] ... BEL or ESC \   an operating system command string
// A control byte (0x00-0x1F) cuts a sequence short and is text of its own, so
// does Escape by beginning the next one. A dialect says which of the optional
// forms it knows (see Dialect).
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace ecma48 {

struct Dialect {
  bool singleShift = false;     // ESC O opens a sequence, else it is an escape sequence
  bool commandStrings = false;  // ESC ] opens a string, else it is an escape sequence
  bool quotedTexts = false;     // '"' inside a control sequence opens a text up to the next '"'
                                // (a DOS driver's key redefinitions)
  bool highBytesCut = false;    // a byte 0x80-0xFF cuts a sequence short; else it is ignored inside one
  bool dollarEnds = false;      // '$' after the introducer's first byte ends a control sequence
                                // (rxvt's Shift-modified keys)
};

constexpr int kMaxParameters = 16;        // further ones are dropped
constexpr uint16_t kMaxParameter = 9999;  // larger values are clamped
constexpr size_t kLongestSequence = 32;   // the bytes of a sequence kept, Escape included
constexpr size_t kLongestString = 40;     // the bytes of a string kept

// A whole control sequence (or single-shift sequence), as the event kSequence leaves it.
struct Sequence {
  char introducer;  // '[' or 'O'
  char marker;      // the private marker that opens the parameters, or 0
  char final;
  uint16_t parameters[kMaxParameters];  // a missing one is 0
  int parameterCount;     // 0 without parameter bytes, else one more than its ';'s, at most kMaxParameters
  int intermediateCount;  // intermediate bytes, which no sequence read here has
  bool unusual;           // a DEL, a parameter byte other than digits and ';' after the first, or one after an intermediate
  size_t length;          // every byte, Escape included
  uint8_t bytes[kLongestSequence];  // the first of them
  bool Overlong() const { return length > kLongestSequence; }
  uint16_t Parameter(int index) const { return index < parameterCount ? parameters[index] : 0; }
};

// A whole command string, as the event kString leaves it.
struct String {
  size_t length;  // every byte between the introducer and BEL or ESC \ .
  uint8_t bytes[kLongestString];
  bool Overlong() const { return length > kLongestString; }
};

enum class Event : uint8_t {
  kNone,      // the byte belongs to a sequence not yet whole
  kText,      // the byte is no part of a sequence (one it cut short is dropped)
  kEscape,    // ESC and this byte, an escape sequence
  kSequence,  // a control sequence ended with this byte: Last()
  kString,    // a command string ended with this byte: LastString()
};

class Tokenizer {
 public:
  constexpr explicit Tokenizer(const Dialect& dialect = Dialect{}) : dialect_(dialect) {}
  Event Feed(uint8_t byte);
  // Forgets an unfinished sequence.
  void Reset() { phase_ = Phase::kText; }
  // An unfinished sequence is waiting for its next byte.
  bool Pending() const { return phase_ != Phase::kText; }
  // Only an Escape has come so far.
  bool AtLoneEscape() const { return phase_ == Phase::kEscape; }
  // Inside a command string; at its Escape, which "\" would make its end.
  bool InString() const { return phase_ == Phase::kString || phase_ == Phase::kStringEscape; }
  bool AtStringEscape() const { return phase_ == Phase::kStringEscape; }
  // The sequence or string just ended, and the string so far while InString().
  const Sequence& Last() const { return sequence_; }
  const String& LastString() const { return string_; }

 private:
  enum class Phase : uint8_t { kText, kEscape, kSequence, kQuoted, kString, kStringEscape };
  void Begin(char introducer);
  void Keep(uint8_t byte);
  void TakeParameterByte(uint8_t byte);
  Event Finish(uint8_t final);

  Dialect dialect_;
  Phase phase_ = Phase::kText;
  bool intermediates_ = false;  // an intermediate byte came: parameters after it are unusual
  Sequence sequence_{};
  String string_{};
};

}  // namespace ecma48
