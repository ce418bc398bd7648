// The caller's link on POSIX: descriptors made non-blocking, a terminal in raw
// modes, poll for room.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/door/link.h"

namespace door {

struct Link::System {
  int inputFlags = -1, outputFlags = -1;
  bool modesTaken = false;
  struct termios savedModes;
};

Link::Link(int input, int output, bool telnet)
    : input_(input), output_(output), telnet_(telnet), system_(new System) {
  system_->outputFlags = fcntl(output_, F_GETFL);
  if (system_->outputFlags >= 0) fcntl(output_, F_SETFL, system_->outputFlags | O_NONBLOCK);
  if (input_ != output_) {
    system_->inputFlags = fcntl(input_, F_GETFL);
    if (system_->inputFlags >= 0) fcntl(input_, F_SETFL, system_->inputFlags | O_NONBLOCK);
  }
}

Link::~Link() { GiveBack(); }

bool Link::TakeTerminal() {
  if (!isatty(input_)) return true;
  if (tcgetattr(input_, &system_->savedModes) != 0) return false;
  struct termios raw = system_->savedModes;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  // No signal keys: the caller's Ctrl-C and Ctrl-\ are keys, not a way to kill the door.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(input_, TCSANOW, &raw) != 0) return false;
  system_->modesTaken = true;
  return true;
}

void Link::GiveBack() {
  if (system_->modesTaken) tcsetattr(input_, TCSANOW, &system_->savedModes);
  system_->modesTaken = false;
  // Input first: standard input and output are often one open terminal, whose
  // flags the input's saved copy read already non-blocking.
  if (system_->inputFlags >= 0) fcntl(input_, F_SETFL, system_->inputFlags);
  if (system_->outputFlags >= 0) fcntl(output_, F_SETFL, system_->outputFlags);
  system_->outputFlags = system_->inputFlags = -1;
}

host::WaitHandle Link::Input() const { return {inputEnded_ ? -1 : input_}; }
host::WaitHandle Link::Output() const { return {output_}; }

bool Link::InputWaiting() const {
  struct pollfd waiting = {input_, POLLIN, 0};
  return poll(&waiting, 1, 0) > 0;
}

long Link::ReadSome(uint8_t* bytes, size_t length) {
  const ssize_t got = read(input_, bytes, length);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  if (got == 0) return kInputEnded;
  return got < 0 ? -1 : got;  // EIO of a hung-up terminal, ECONNRESET
}

long Link::WriteSome(const char* bytes, size_t length) {
  for (;;) {
    const ssize_t written = write(output_, bytes, length);
    if (written >= 0) return written;
    if (errno == EINTR) continue;
    return errno == EAGAIN ? 0 : -1;  // EPIPE, ECONNRESET, EIO: the caller hung up
  }
}

void Link::WaitForRoom(int milliseconds) {
  struct pollfd fd = {output_, POLLOUT, 0};
  poll(&fd, 1, milliseconds);
}

bool Link::TerminalSize(int* columns, int* rows) const {
  struct winsize size;
  if (ioctl(output_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

}  // namespace door
