// What an ANSI terminal is reached over: the user's own terminal, or a door's
// caller on a socket or a pseudo-terminal. Keys are decoded (ansi_keys.h) and
// frames drawn (ansi_screen.h) the same way over either; a connection only moves
// bytes.
#pragma once
#include <string>

#include "platform/ansi/terminal_replies.h"
#include "platform/host/wait_handle.h"

namespace host {

class Connection {
 public:
  virtual ~Connection() = default;
  // Waited on for input.
  virtual WaitHandle Input() const = 0;
  // Appends the bytes that have arrived; false once the other side is gone.
  virtual bool Read(std::string& bytes) = 0;
  // The other side sends no more but still takes what is sent (a half-close):
  // Input then names nothing, so that no wait wakes for the end again and again.
  virtual bool InputEnded() const { return false; }
  // Sends a frame; false once the other side is gone.
  virtual bool Send(const std::string& bytes) = 0;
  // Output still waits to go out: no new frame until it has, so a slow link
  // drops frames rather than queueing them. Output is waited on for room
  // meanwhile and Flush writes what fits.
  virtual bool Behind() const { return false; }
  virtual WaitHandle Output() const { return {}; }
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
