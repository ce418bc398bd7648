// Reading and paced writing on the caller's connection.
#include "platform/door/link.h"

#include <utility>

#include "platform/ansi/frame_renderer.h"

namespace door {

bool RealSize(int columns, int rows) { return columns >= 2 && rows >= 2 && columns <= 999 && rows <= 999; }

int MillisecondsUntil(std::chrono::steady_clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() <= 0 ? 0 : left.count() > 1000000 ? 1000000 : static_cast<int>(left.count());
}

bool Link::Read(std::string& data) {
  if (gone_) return false;
  if (inputEnded_) return true;
  uint8_t bytes[4096];
  const long length = ReadSome(bytes, sizeof bytes);
  if (length == 0) return true;
  // A half-close (a script piping keys in, then shutting down its side): the
  // keys sent before it are still the form's. A caller fully gone shows as a
  // failed write soon after.
  if (length == kInputEnded) {
    inputEnded_ = true;
    return true;
  }
  if (length < 0) {
    gone_ = true;
    return false;
  }
  if (telnet_)
    telnetInput_.Feed(bytes, static_cast<size_t>(length), data);
  else
    data.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  if (!data.empty() && !sizeAsked_ && resized_ && !ansi::FitsScreen(columns_, rows_)) {
    sizeAsked_ = true;
    Send(kSizeQuestion, sizeof kSizeQuestion - 1);
  }
  return true;
}

bool Link::Send(const char* bytes, size_t length) {
  if (gone_) return false;
  if (sent_ == queue_.size()) {
    queue_.clear();
    sent_ = 0;
  }
  if (telnet_) {
    AppendTelnetData(bytes, length, queue_);
  } else {
    for (size_t i = 0; i < length; ++i)
      if (static_cast<uint8_t>(bytes[i]) != kIac) queue_ += bytes[i];
  }
  return Flush();
}

bool Link::SendTelnetCommands(const std::string& commands) {
  if (gone_ || !telnet_) return !gone_;
  queue_ += commands;
  return Flush();
}

// All the link takes now. A key's echo waits behind no more than the kernel's own
// buffer: while this queue holds anything the host sends no new frame, so a slow
// link drops frames here rather than queueing them there.
bool Link::Flush() {
  while (!gone_ && sent_ < queue_.size()) {
    const long written = WriteSome(queue_.data() + sent_, queue_.size() - sent_);
    if (written == 0) return true;
    if (written < 0) {
      gone_ = true;
      return false;
    }
    sent_ += static_cast<size_t>(written);
    written_ += static_cast<uint64_t>(written);
  }
  if (sent_ == queue_.size()) {
    queue_.clear();
    sent_ = 0;
  }
  return !gone_;
}

bool Link::Drain(int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (Flush() && Behind()) {
    const int left = MillisecondsUntil(end);
    if (left <= 0) return false;
    WaitForRoom(left);
  }
  return !gone_;
}

void Link::SetSize(int columns, int rows, std::function<void(int, int, const char*)> resized) {
  columns_ = columns;
  rows_ = rows;
  resized_ = std::move(resized);
  // Only a size the caller's side changes after this one counts.
  if (!SizeHint(&hintColumns_, &hintRows_)) hintColumns_ = hintRows_ = 0;
}

void Link::Take(int columns, int rows, const char* source) {
  if (!RealSize(columns, rows) || (columns == columns_ && rows == rows_)) return;
  columns_ = columns;
  rows_ = rows;
  if (resized_) resized_(columns, rows, source);
}

bool Link::Size(int* columns, int* rows) {
  int hintColumns = 0, hintRows = 0;
  if (SizeHint(&hintColumns, &hintRows) && (hintColumns != hintColumns_ || hintRows != hintRows_)) {
    hintColumns_ = hintColumns;
    hintRows_ = hintRows;
    Take(hintColumns, hintRows, telnet_ ? "from telnet" : "from the pseudo-terminal");
  }
  *columns = columns_;
  *rows = rows_;
  return true;
}

void Link::Replied(const ansi::TerminalReply& reply) {
  if (reply.kind != ansi::TerminalReply::Kind::kCursorPosition) return;
  sizeAsked_ = false;
  Take(reply.column, reply.row, "from a cursor report");
}

bool Link::SizeHint(int* columns, int* rows) const {
  if (telnet_) return telnetInput_.WindowSize(columns, rows);
  return TerminalSize(columns, rows);
}

}  // namespace door
