// The user's own terminal as a host's connection.
#include "platform/terminal/local_terminal.h"

#include <errno.h>
#include <unistd.h>

#include "platform/terminal/terminal.h"

namespace terminal {

host::WaitHandle LocalTerminal::Input() const { return {STDIN_FILENO}; }

bool LocalTerminal::Read(std::string& bytes) {
  char buffer[4096];
  const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
  if (length < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (length <= 0) return false;  // the terminal is gone
  bytes.append(buffer, static_cast<size_t>(length));
  return true;
}

bool LocalTerminal::Send(const std::string& bytes) { return WriteTerminal(bytes.data(), bytes.size()); }

bool LocalTerminal::Size(int* columns, int* rows) { return TerminalSize(columns, rows); }

void LocalTerminal::GiveBack() { GiveTerminalBack(); }

void LocalTerminal::Retake() { RetakeTerminal(); }

}  // namespace terminal
