#include "support/waits.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "support/files.h"

namespace test_support {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr WaitClock::duration kRecheck = std::chrono::milliseconds(20);

double Seconds(WaitClock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Tail(const std::string& text) {
  constexpr size_t kShown = 400;
  return text.size() <= kShown ? text : "..." + text.substr(text.size() - kShown);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& ready, WaitClock::duration ceiling) {
  const WaitClock::time_point until = WaitClock::now() + ceiling;
  for (;;) {
    if (ready()) return true;
    if (WaitClock::now() >= until) return ready();
    std::this_thread::sleep_for(kPollInterval);
  }
}

::testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& ready,
                                   WaitClock::duration ceiling) {
  if (WaitUntil(ready, ceiling)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": not seen within " << Seconds(ceiling) << " s";
}

::testing::AssertionResult WaitForFile(const std::string& path, const std::function<bool(const std::string&)>& complete,
                                       WaitClock::duration ceiling) {
  const bool seen = WaitUntil([&] { return FileExists(path) && (!complete || complete(ReadFile(path))); }, ceiling);
  if (seen) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << (FileExists(path) ? " incomplete" : " absent") << " after "
                                       << Seconds(ceiling) << " s";
}

OutputReader::OutputReader(int fd, std::function<void(const std::string&)> onRead)
    : fd_(fd), onRead_(std::move(onRead)) {
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  thread_ = std::thread([this] { Read(); });
}

OutputReader::~OutputReader() {
  if (stopPipe_[1] >= 0 && write(stopPipe_[1], "x", 1) < 0) {
  }
  thread_.join();
  for (int fd : stopPipe_)
    if (fd >= 0) close(fd);
}

void OutputReader::Read() {
  char buffer[8192];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) return;
    if (!fds[0].revents) continue;
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n > 0 && onRead_) onRead_(std::string(buffer, static_cast<size_t>(n)));
    std::lock_guard<std::mutex> lock(mutex_);
    if (n <= 0) {
      ended_ = true;
      changed_.notify_all();
      break;
    }
    text_.append(buffer, static_cast<size_t>(n));
    changed_.notify_all();
  }
  // Ended: only the stop request is left to wait for.
  pollfd stop = {stopPipe_[0], POLLIN, 0};
  while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
  }
}

std::string OutputReader::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

bool OutputReader::Ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

::testing::AssertionResult OutputReader::WaitFor(const std::string& what,
                                                 const std::function<bool(const std::string&)>& ready,
                                                 WaitClock::duration ceiling) const {
  const WaitClock::time_point until = WaitClock::now() + ceiling;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (ready(text_)) return ::testing::AssertionSuccess();
    if (WaitClock::now() >= until) break;
    // Woken by each read; asked again now and then for what ready() may look at
    // beside the output.
    changed_.wait_for(lock, std::min<WaitClock::duration>(kRecheck, until - WaitClock::now()));
  }
  return ::testing::AssertionFailure() << what << ": not seen within " << Seconds(ceiling) << " s"
                                       << (ended_ ? " (the output had ended)" : "") << "; the output ends with:\n"
                                       << ::testing::PrintToString(Tail(text_));
}

::testing::AssertionResult OutputReader::WaitForText(const std::string& text, size_t from, size_t* at,
                                                     WaitClock::duration ceiling) const {
  size_t found = std::string::npos;
  ::testing::AssertionResult result = WaitFor(
      ::testing::PrintToString(text),
      [&](const std::string& output) {
        found = from <= output.size() ? output.find(text, from) : std::string::npos;
        return found != std::string::npos;
      },
      ceiling);
  if (result && at) *at = found;
  return result;
}

}  // namespace test_support
