// A terminal's answers to the queries of the terminal front end and the door, read
// from the sequences the key decoder cuts out of its input:
//   ESC ] 4 ; n ; rgb:r/g/b BEL or ESC \   an entry of the palette (1-4 hex
//                          digits a component), the answer to an OSC 4 query
//   ESC [ ? n ; ... c      primary device attributes: every terminal answers
//                          ESC [ c, so its answer ends the wait for the others
// and, from the ANSI-BBS profile alone:
//   ESC [ row ; column R              the cursor position (also the answer to
//                                     ESC [ 255 n, which is the screen's size)
//   ESC [ < n ; ... c                 device attributes: 3 = the palette can be set
//   ESC [ = 67;84;101;114;109;MAJ;MIN c   CTerm and its version
// A new answer is a row in ReadReply (or ReadStringReply) and a kind here.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/ecma48/tokenizer.h"

namespace ansi {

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

enum class ReplyForm {
  kNone,       // not an answer's form: a key's, or nothing
  kReply,      // an answer, now in *reply
  kMalformed,  // an answer's form with what no answer holds: swallowed
};

// A control sequence as an answer; bbs for the ANSI-BBS profile's answers too.
ReplyForm ReadReply(const ecma48::Sequence& sequence, bool bbs, TerminalReply* reply);
// A whole command string as an answer; every such string is one, read or not.
bool ReadStringReply(const ecma48::String& text, TerminalReply* reply);
// A command string begun so far, with one byte more, can still be an answer:
// digits, ';', then printable characters, as every answer to an OSC query is. A
// person's Alt-] and the keys after it soon fail this, so they are typed.
bool MayBeStringReply(const ecma48::String& text, uint8_t next);

}  // namespace ansi
