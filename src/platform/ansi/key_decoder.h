// The bytes that a terminal sends for keys, turned into the keys that a PC keyboard
// gives: a character, or 0 and a scan code for a cursor, editing or function key.
//
// Pure: bytes in, keys out, no I/O and no clock. The caller owns the clock: when
// Pending() is true and nothing more arrives within EscapeTimeoutMs(), it calls
// Timeout(), which turns a lone Escape into the key 27 and drops any other
// unfinished sequence.
//
// Understood (xterm, VTE, tmux, rxvt, the Linux console):
//   ESC [ A B C D H F      cursor keys, Home, End   (ESC [ 1 ; mod X with modifiers)
//   ESC O A B C D H F P Q R S   the same and F1-F4 in the SS3 form (ESC O mod X too)
//   ESC [ n ~              Home 1 7, Ins 2, Del 3, End 4 8, PgUp 5, PgDn 6,
//                          F1-F12 11-15 17-21 23 24   (ESC [ n ; mod ~)
//   ESC [ n $ ^ @          rxvt: the same with Shift, Ctrl, Ctrl+Shift
//   ESC [ a-d, ESC O a-d   rxvt: Shift and Ctrl cursor keys
//   ESC [ [ A-E            the Linux console's F1-F5
//   ESC [ Z                Shift-Tab
//   ESC letter or digit    Alt and that key (ESC P and ESC X too: Alt-Shift-P and X)
//   ESC [ 200 ~ ... ESC [ 201 ~   a bracketed paste
//   ESC ] digits ; ... BEL or ESC \   a terminal's reply string, swallowed; what
//                          cannot begin one (Alt-] and the keys after it, or one
//                          that times out unended) is typed, never swallowed
//   the terminal's answers to queries (terminal_replies.h), kept as replies
// plus any sequence added with AddKeySequence (the terminfo entry's keys), which is
// tried first. Every other escape sequence is swallowed whole. Modifier numbers are
// xterm's: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt; kitty's bits above
// those, Hyper and the lock keys, change nothing).
//
// Other bytes: 127 and 8 give Backspace (8), 13 Enter, 9 Tab, the other control
// bytes themselves (Ctrl-A is 1, as on a PC); UTF-8 characters give their code
// page 437 code, and one that code page 437 lacks gives nothing; where the
// terminal is in code page 437 (a locale that is not UTF-8), the bytes 128-255 are
// those codes themselves, as in the ANSI-BBS profile. Inside a paste
// the characters are typed but control characters, Escape and line breaks among
// them, are dropped: a paste cannot end a field or the program.
//
// The ANSI-BBS profile (terminal_profile.h) differs: bytes 128-255 are code page
// 437 characters themselves, not UTF-8; SyncTERM's and SCO's key sequences are
// understood ("ESC [ M" is SCO's F1, not a mouse report); CR LF and CR NUL are one
// Enter; and the answers to the door's queries are kept as replies.
//
// The parts: the sequences are cut out by the ECMA-48 tokenizer (ecma48/), the
// keys looked up in the terminals' tables (key_tables.h), answers read by
// terminal_replies.h, UTF-8 decoded by the one decoder of cp437.h; this class holds
// what lies between them: paste, Enter pairs, mouse reports, the terminfo keys.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/ansi/terminal_profile.h"
#include "platform/ansi/terminal_replies.h"
#include "platform/ecma48/tokenizer.h"
#include "platform/emulated/machine.h"

namespace ansi {

// Long enough that a slow link delivering one key's bytes apart (ssh: 150 ms
// between them happens) gives one key, short enough that Escape, which ends the
// run, does not feel late.
constexpr int kDefaultEscapeTimeoutMs = 200;
constexpr int kLongestEscapeTimeoutMs = 10000;

// The lone-Escape time-out as curses takes it from ESCDELAY: milliseconds, digits
// only; unset, empty, malformed or above kLongestEscapeTimeoutMs gives the default.
int EscapeTimeoutFromText(const char* text);

class KeyDecoder {
 public:
  KeyDecoder() = default;  // the xterm-like profile, UTF-8
  explicit KeyDecoder(const TerminalProfile& profile, int escapeTimeoutMs = kDefaultEscapeTimeoutMs);
  // How long the caller waits for more after an Escape before calling Timeout().
  int EscapeTimeoutMs() const { return escapeTimeoutMs_; }
  // A sequence of the terminal (it must begin with Escape) for an extended key.
  void AddKeySequence(const std::string& bytes, uint8_t scanCode);
  // Decodes the bytes, appending the keys they complete to keys.
  void Feed(const uint8_t* bytes, size_t length, std::vector<emulated::Key>& keys);
  // Nothing came within the timeout: a lone Escape is the key 27; any other
  // unfinished sequence is dropped.
  void Timeout(std::vector<emulated::Key>& keys);
  // Bytes of an unfinished sequence are waiting for more or for the timeout.
  bool Pending() const { return tokens_.Pending() || follow_ != Follow::kNone || !utf8_.empty(); }
  // Inside a bracketed paste.
  bool Pasting() const { return pasting_; }
  // The oldest reply not yet taken; false when there is none. At most
  // kReplyLimit are kept: a terminal answers only what was asked (at most the 16
  // palette entries and the attributes).
  bool TakeReply(TerminalReply* reply);
  static constexpr size_t kReplyLimit = 32;

 private:
  // Bytes that follow a sequence outside ECMA-48's forms.
  enum class Follow { kNone, kLinuxFunction, kMouse };
  void Byte(uint8_t byte, std::vector<emulated::Key>& keys);
  void PlainByte(uint8_t byte, std::vector<emulated::Key>& keys);
  void Utf8Joined(std::vector<emulated::Key>& keys);
  bool FollowByte(uint8_t byte, std::vector<emulated::Key>& keys);
  void Sequence(const ecma48::Sequence& sequence, std::vector<emulated::Key>& keys);
  void Escape(char final, std::vector<emulated::Key>& keys);
  // A string that turned out to be no reply: what it held is typed.
  void TypeString(std::vector<emulated::Key>& keys);
  bool AddedKey(const std::string& bytes, std::vector<emulated::Key>& keys);
  // Appends key, but inside a paste only a character that is not a control code.
  void Emit(emulated::Key key, std::vector<emulated::Key>& keys);
  bool BbsKey(const ecma48::Sequence& sequence, std::vector<emulated::Key>& keys);
  void Reply(const TerminalReply& reply);

  struct Added {
    std::string bytes;
    uint8_t scanCode;
  };
  std::vector<Added> added_;
  // Every form a terminal sends: its keys' SS3 and rxvt's '$', its answers'
  // strings; a byte above 127 is a key of its own.
  static constexpr ecma48::Dialect kDialect = {
      .singleShift = true, .commandStrings = true, .highBytesCut = true, .dollarEnds = true};
  ecma48::Tokenizer tokens_{kDialect};
  Follow follow_ = Follow::kNone;
  std::string followed_;   // the sequence that the follow bytes complete
  int mouseBytes_ = 0;     // X10 mouse report bytes still to swallow
  std::string utf8_;       // a UTF-8 character's bytes so far
  bool pasting_ = false;
  bool bbs_ = false;             // the ANSI-BBS profile
  bool cp437Input_ = false;      // bytes 128-255 are code page 437 characters, not UTF-8
  int escapeTimeoutMs_ = kDefaultEscapeTimeoutMs;
  bool enterPairPending_ = false;  // a CR was the last byte: an LF or NUL now is part of its Enter
  std::vector<TerminalReply> replies_;
};

}  // namespace ansi
