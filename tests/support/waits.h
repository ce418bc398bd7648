// Waiting for a process under test to reach a state, seen from outside as a
// user would see it (its output, a file in its folder), never by the clock: a
// loaded machine may take many times as long as an idle one, so every wait has a
// ceiling that only a real hang reaches.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

using WaitClock = std::chrono::steady_clock;

// Tens of seconds: far beyond what the slowest loaded machine takes.
constexpr WaitClock::duration kWaitCeiling = std::chrono::seconds(30);

// Asks ready() every few milliseconds until it holds; false when the ceiling
// came first. ready() is asked once more at the ceiling, so a state reached just
// then still counts.
bool WaitUntil(const std::function<bool()>& ready, WaitClock::duration ceiling = kWaitCeiling);

// WaitUntil for ASSERT_TRUE / EXPECT_TRUE: a failure names what was awaited.
::testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& ready,
                                   WaitClock::duration ceiling = kWaitCeiling);

// The file at path exists (and, when given, its bytes satisfy complete(): a
// file still being written may be there in part).
::testing::AssertionResult WaitForFile(const std::string& path,
                                       const std::function<bool(const std::string&)>& complete = {},
                                       WaitClock::duration ceiling = kWaitCeiling);

// Everything read from a descriptor (a pseudo-terminal's master side, a pipe, a
// socket), read on a thread of its own from construction on: a terminal or pipe
// that nobody reads blocks the program writing to it. The descriptor stays the
// caller's; it must outlive the reader.
class OutputReader {
 public:
  // onRead, when given, is called on the reader's thread with each piece read,
  // before any wait sees it (a model of a terminal answering queries).
  explicit OutputReader(int fd, std::function<void(const std::string&)> onRead = {});
  ~OutputReader();
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;

  // All that was read so far.
  std::string Text() const;
  // Waits until what was read satisfies ready(); asked at each read, and every
  // 20 ms for what ready() may look at beside the output (another process's state).
  ::testing::AssertionResult WaitFor(const std::string& what, const std::function<bool(const std::string&)>& ready,
                                     WaitClock::duration ceiling = kWaitCeiling) const;
  // Waits until text shows at or after offset from; on success *at (when given)
  // is where it starts.
  ::testing::AssertionResult WaitForText(const std::string& text, size_t from = 0, size_t* at = nullptr,
                                         WaitClock::duration ceiling = kWaitCeiling) const;
  // True once the descriptor reported its end (EOF, or EIO when a terminal's
  // last other side closed).
  bool Ended() const;

 private:
  void Read();

  int fd_;
  std::function<void(const std::string&)> onRead_;
  int stopPipe_[2] = {-1, -1};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string text_;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace test_support
