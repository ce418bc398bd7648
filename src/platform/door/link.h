// The door's connection to its caller: a socket (telnet), or standard input and
// output (a pseudo-terminal the host made, or plain pipes). Writes never block:
// output waits in the door's own queue, so a slow link holds back new frames
// instead of the program.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/door/telnet.h"
#include "platform/host/connection.h"

namespace door {

// A size a terminal can have: from 2 x 2 to 999 x 999. A report beyond that
// (a client's 65535 x 65535, a cursor report of 9999 x 9999) says nothing.
bool RealSize(int columns, int rows);

// The question whose cursor report is the terminal's size: the cursor sent as
// far as it goes, then asked where it is.
constexpr char kSizeQuestion[] = "\x1b[255;255H\x1b[6n";

// For a poll that waits until end: 0 once it has passed.
int MillisecondsUntil(std::chrono::steady_clock::time_point end);

class Link : public host::Connection {
 public:
  // input and output may be the same descriptor (a socket). telnet: the bytes
  // are telnet's data stream (a socket), so 255 is doubled and commands dropped.
  Link(int input, int output, bool telnet);
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // On a terminal: raw modes (no echo, no line editing, no signal keys, no
  // output processing), the host's modes saved. False when they cannot be set.
  bool TakeTerminal();
  // The saved modes back, the descriptors' flags as they were; safe to repeat.
  void GiveBack() override;

  host::WaitHandle Input() const override;
  host::WaitHandle Output() const override;
  // Something to read has come (or the caller is gone), without waiting.
  bool InputWaiting() const;
  bool Telnet() const { return telnet_; }
  // The data bytes that have arrived, appended to data; false once the caller is
  // gone (a hang-up, a reset). Never blocks after a poll said readable. End of
  // file is the caller's half-close: input ends, output goes on.
  // A key while the window is too small asks for the size again (a terminal
  // without a telnet window size tells a new one only when asked), once until
  // the answer comes.
  bool Read(std::string& data) override;
  // Queues bytes (a byte 255 doubled on telnet; on anything else never sent,
  // since a host in between may take it for telnet's IAC) and writes what the
  // link takes now. False once the caller is gone.
  bool Send(const char* bytes, size_t length);
  bool Send(const std::string& bytes) override { return Send(bytes.data(), bytes.size()); }
  // Queues telnet commands as they are, on a telnet link only.
  bool SendTelnetCommands(const std::string& commands);
  // Writes what the link takes now; false once the caller is gone.
  bool Flush() override;
  bool Behind() const override { return sent_ < queue_.size(); }
  size_t QueuedBytes() const { return queue_.size() - sent_; }
  // Writes the queue out, waiting up to milliseconds; false when it could not.
  bool Drain(int milliseconds);
  bool Gone() const { return gone_; }
  bool InputEnded() const override { return inputEnded_; }
  // The window size the telnet client reported, or the pseudo-terminal's.
  bool SizeHint(int* columns, int* rows) const;
  // The size the start of the call settled, which the live host draws for until
  // the caller's side tells another: a new telnet window size, a new size of the
  // pseudo-terminal (SIGWINCH), a cursor report. resized hears each new size and
  // where it came from.
  void SetSize(int columns, int rows,
               std::function<void(int columns, int rows, const char* source)> resized = nullptr);
  bool Size(int* columns, int* rows) override;
  void Replied(const ansi::TerminalReply& reply) override;
  // Bytes written to the link in all.
  uint64_t BytesWritten() const { return written_; }

 private:
  int input_, output_;
  bool telnet_;
  TelnetInput telnetInput_;
  std::string queue_;
  size_t sent_ = 0;
  bool gone_ = false;
  bool inputEnded_ = false;  // end of file read: the caller sends no more
  bool sizeAsked_ = false;  // a size question waits for its cursor report
  uint64_t written_ = 0;
  void Take(int columns, int rows, const char* source);

  int columns_ = 80, rows_ = 24;
  int hintColumns_ = 0, hintRows_ = 0;  // telnet's or the pseudo-terminal's size last seen
  std::function<void(int, int, const char*)> resized_;
  // The system's side, in posix_link.cpp and win32_link.cpp: the descriptors'
  // saved flags and modes, or the socket's event.
  struct System;
  std::unique_ptr<System> system_;
  // >0 the bytes read, 0 none now, kInputEnded at end of file, -1 the caller is gone.
  static constexpr long kInputEnded = -2;
  long ReadSome(uint8_t* bytes, size_t length);
  // The bytes written (0: none fit now), -1 once the caller is gone.
  long WriteSome(const char* bytes, size_t length);
  // Until the link takes bytes again or milliseconds pass.
  void WaitForRoom(int milliseconds);
  // The size of the terminal the link is, when it is one.
  bool TerminalSize(int* columns, int* rows) const;
};

}  // namespace door
