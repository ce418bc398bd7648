// What the live host talks over: the user's own terminal, or a door's caller on
// a socket or a pseudo-terminal. The host decodes keys and draws frames the same
// way over either; a connection only moves bytes.
#pragma once
#include <string>

#include "platform/ansi/terminal_replies.h"

namespace host {

class Connection {
 public:
  virtual ~Connection() = default;
  // Polled for input.
  virtual int InputFd() const = 0;
  // Appends the bytes that have arrived; false once the other side is gone.
  virtual bool Read(std::string& bytes) = 0;
  // Sends a frame; false once the other side is gone.
  virtual bool Send(const std::string& bytes) = 0;
  // Output still waits to go out: no new frame until it has, so a slow link
  // drops frames rather than queueing them. OutputFd is polled for room meanwhile
  // and Flush writes what fits.
  virtual bool Behind() const { return false; }
  virtual int OutputFd() const { return -1; }
  virtual bool Flush() { return true; }
  // The size now; it may change with what is read (a telnet window size) or
  // replied (a cursor report), and the host asks after each input.
  virtual bool Size(int* columns, int* rows) = 0;
  // A terminal's answer that came among the keys.
  virtual void Replied(const ansi::TerminalReply&) {}
  // Around a stop (Ctrl-Z): the terminal given back, and taken again.
  virtual void GiveBack() {}
  virtual void Retake() {}
};

}  // namespace host
