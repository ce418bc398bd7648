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
//   ESC letter or digit    Alt and that key
//   ESC [ 200 ~ ... ESC [ 201 ~   a bracketed paste
//   ESC ] P _ ^ X ... BEL or ESC \  a terminal's reply string, swallowed (the
//                          timeout ends one that never ends, such as Alt-]),
//                          but kept as a reply where it is a palette entry:
//   ESC ] 4 ; n ; rgb:r/g/b BEL or ESC \   an entry of the palette (1-4 hex
//                          digits a component), the answer to an OSC 4 query
//   ESC [ ? n ; ... c      primary device attributes: every terminal answers
//                          ESC [ c, so its answer ends the wait for the others
// plus any sequence added with AddKeySequence (the terminfo entry's keys), which is
// tried first. Every other escape sequence is swallowed whole. Modifier numbers are
// xterm's: 1 + Shift 1 + Alt 2 + Ctrl 4 (+ Meta 8, taken as Alt).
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
// Enter; and the answers to the door's queries are kept as replies:
//   ESC [ row ; column R              the cursor position (also the answer to
//                                     ESC [ 255 n, which is the screen's size)
//   ESC [ < n ; ... c                 device attributes: 3 = the palette can be set
//   ESC [ = 67;84;101;114;109;MAJ;MIN c   CTerm and its version
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/ansi/terminal_profile.h"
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

// A terminal's answer to a query. The cursor position and CTerm's answers come
// from the ANSI-BBS profile's decoder alone (in the xterm-like one, ESC [ 1 ; 2 R
// is Shift-F3); palette entries and primary attributes from either.
struct TerminalReply {
  enum class Kind { kCursorPosition, kDeviceAttributes, kCtermVersion, kPaletteColour, kPrimaryAttributes };
  Kind kind;
  int row = 0, column = 0;       // kCursorPosition, 1-based
  bool settablePalette = false;  // kDeviceAttributes
  int major = 0, minor = 0;      // kCtermVersion
  int index = 0;                 // kPaletteColour: the entry, 0-255
  uint16_t rgb[3] = {};          // kPaletteColour: 16 bits a component, as X scales them
};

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
  bool Pending() const { return sequence_.size() > 0 || utf8Needed_ > 0; }
  // Inside a bracketed paste.
  bool Pasting() const { return pasting_; }
  // The oldest reply not yet taken; false when there is none. At most
  // kReplyLimit are kept: a terminal answers only what was asked (at most the 16
  // palette entries and the attributes).
  bool TakeReply(TerminalReply* reply);
  static constexpr size_t kReplyLimit = 32;

 private:
  enum class Kind { kNone, kEscape, kCsi, kSs3, kLinuxFunction, kMouse, kString };
  void Byte(uint8_t byte, std::vector<emulated::Key>& keys);
  void PlainByte(uint8_t byte, std::vector<emulated::Key>& keys);
  void Finish(std::vector<emulated::Key>& keys);
  void Drop();
  void BeginEscape();
  // Appends key, but inside a paste only a character that is not a control code.
  void Emit(emulated::Key key, std::vector<emulated::Key>& keys);
  bool BbsSequence(const std::string& middle, char final, std::vector<emulated::Key>& keys);
  void Reply(const TerminalReply& reply);
  void FinishString();

  struct Added {
    std::string bytes;
    uint8_t scanCode;
  };
  std::vector<Added> added_;
  std::string sequence_;  // the escape sequence so far, Escape included
  Kind kind_ = Kind::kNone;
  bool overlong_ = false;  // longer than any key: swallowed up to its final byte
  bool stringEscape_ = false;  // an Escape inside a string: ESC \ ends it
  std::string string_;     // an OSC string's first bytes, for a palette entry
  int mouseBytes_ = 0;     // X10 mouse report bytes still to swallow
  char32_t utf8Value_ = 0;
  int utf8Needed_ = 0;
  bool pasting_ = false;
  bool bbs_ = false;             // the ANSI-BBS profile
  bool cp437Input_ = false;      // bytes 128-255 are code page 437 characters, not UTF-8
  int escapeTimeoutMs_ = kDefaultEscapeTimeoutMs;
  bool enterPairPending_ = false;  // a CR was the last byte: an LF or NUL now is part of its Enter
  std::vector<TerminalReply> replies_;
};

}  // namespace ansi
