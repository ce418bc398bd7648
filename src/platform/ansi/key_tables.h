// Which PC key each terminal's key sequence is: tables, one for each form of
// sequence that terminals send (key_decoder.h lists the terminals).
#pragma once
#include "platform/keys/pc_keys.h"

namespace ansi {

// The extended key of "ESC [ n ~" (and rxvt's $ ^ @ forms), or -1.
int TildeKey(int number);
// The extended key of the final letter of "ESC [ X" and "ESC O X", or -1.
int LetterKey(char final);
// The extended key of SyncTERM's and SCO's "ESC [ X", or -1.
int BbsLetterKey(char final);
// The extended key of the Linux console's "ESC [ [ X", or -1.
int LinuxFunctionKey(char final);
// The PC modifier of xterm's modifier parameter (1 + the modifiers' bits).
keys::Modifier FromXtermModifier(int parameter);

}  // namespace ansi
