// Shared between the files of the emulated PC; not for front ends.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/emulated/machine.h"

namespace emulated {

// The machine, host and folder of the run (or of Attach).
extern Machine* RunningPc;
inline Machine& Pc() { return *RunningPc; }
Host& CurrentHost();
void SetRunFolder(const files::RunFolder& folder, FilePlacement placement);
// No folder: every file operation fails.
void DetachRunFolder();

// Ends the run through a pending Ctrl-Break, if there is one.
void TakeBreakIfPending();
// Draws one byte at the cursor with an attribute, advancing, wrapping and
// scrolling as the console does; no control codes, no break check.
void DrawAtCursor(uint8_t character, uint8_t attribute);
// One row down from the cursor; scrolls at the bottom row.
void LineFeed(uint8_t blankAttribute);
void ScrollUp(uint8_t blankAttribute);

// An operation's failure, kept until CheckIO reports it.
void SetIOFailure(uint8_t code, uint16_t location);
bool IOFailurePending();
// Removes a temporary file left open by a run that ends early.
void AbandonOpenFiles();

void ResetKeyboard(Machine& pc);
void ResetVideo(Machine& pc);
void ResetFiles();
void ResetIOCheck();

}  // namespace emulated
