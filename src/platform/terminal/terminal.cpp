// Terminal modes and output; see terminal.h for the sequences.
#include "platform/terminal/terminal.h"

#include <errno.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace terminal {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

const char kEnterAlternateScreen[] = "\x1b[?1049h";
const char kNoWrap[] = "\x1b[?7l";
const char kStartBracketedPaste[] = "\x1b[?2004h";
const char kHideCursor[] = "\x1b[?25l";
// CAN first: a crash may come in the middle of a sequence, which it cancels.
const char kGiveBackSequence[] = "\x18\x1b[?2026l\x1b[0m";
const char kEndBracketedPaste[] = "\x1b[?2004l";
const char kWrapAndCursor[] = "\x1b[?7h\x1b[?25h";
// In the terminal's own colours, after the reset.
const char kClearScreen[] = "\x1b[H\x1b[2J";
const char kLeaveAlternateScreen[] = "\x1b[?1049l";

struct termios SavedModes;              // the user's, restored on every way out
volatile sig_atomic_t Taken = 0;
TerminalFeatures Features;              // what the terminal is sent, set before it is taken
// Written by the main path before the palette changes, read by a give-back that
// a signal handler may make: the length goes last, and a signal fence keeps the
// compiler from moving the bytes' stores after it.
char PaletteGiveBack[kLongestPaletteGiveBack];
volatile sig_atomic_t PaletteGiveBackLength = 0;

bool WriteAll(const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(kOutput, bytes, length);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool SetRawModes(int when) {
  struct termios raw = SavedModes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Still on the alternate screen (continued after a stop that was not ours):
  // entering it again would save the cursor once more, over the user's own.
  const bool enter = !Taken;
  if (tcsetattr(kInput, when, &raw) != 0) return false;
  Taken = 1;
  return (!enter || !Features.alternateScreen ||
          WriteTerminal(kEnterAlternateScreen, sizeof kEnterAlternateScreen - 1)) &&
         WriteTerminal(kNoWrap, sizeof kNoWrap - 1) &&
         (!Features.bracketedPaste || WriteTerminal(kStartBracketedPaste, sizeof kStartBracketedPaste - 1)) &&
         WriteTerminal(kHideCursor, sizeof kHideCursor - 1);
}

}  // namespace

bool OnTerminal() { return isatty(kInput) && isatty(kOutput); }

bool TakeTerminal(const TerminalFeatures& features) {
  Features = features;
  if (tcgetattr(kInput, &SavedModes) != 0) return false;
  return SetRawModes(TCSAFLUSH);
}

void GiveBackPaletteWith(const char* bytes, size_t length) {
  PaletteGiveBackLength = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (length > sizeof PaletteGiveBack) return;
  for (size_t i = 0; i < length; ++i) PaletteGiveBack[i] = bytes[i];
  std::atomic_signal_fence(std::memory_order_seq_cst);
  PaletteGiveBackLength = static_cast<sig_atomic_t>(length);
}

// No flush here: what the user types right after fg (or after a stray SIGCONT)
// is meant for the program.
bool RetakeTerminal() { return SetRawModes(TCSANOW); }

void GiveTerminalBack() {
  if (!Taken) return;
  Taken = 0;
  // At Ctrl-Z the shell may already have taken the terminal back (a subshell
  // around us stops at once); a background process that sets the modes is
  // stopped by SIGTTOU unless it holds the signal off.
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before);
  WriteAll(kGiveBackSequence, sizeof kGiveBackSequence - 1);
  if (Features.bracketedPaste) WriteAll(kEndBracketedPaste, sizeof kEndBracketedPaste - 1);
  WriteAll(kWrapAndCursor, sizeof kWrapAndCursor - 1);
  WriteAll(PaletteGiveBack, static_cast<size_t>(PaletteGiveBackLength));
  WriteAll(kClearScreen, sizeof kClearScreen - 1);
  if (Features.alternateScreen) WriteAll(kLeaveAlternateScreen, sizeof kLeaveAlternateScreen - 1);
  tcsetattr(kInput, TCSAFLUSH, &SavedModes);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

bool WriteTerminal(const char* bytes, size_t length) {
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const bool written = WriteAll(bytes, length);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return written;
}

bool TerminalSize(int* columns, int* rows) {
  struct winsize size;
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

}  // namespace terminal
