// Frames, keys, pauses and signals for a run on the user's terminal.
#include "platform/terminal/terminal_host.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"

namespace terminal {

namespace {

// More typed-ahead or pasted keys than any field takes: the rest are dropped.
constexpr size_t kTypedLimit = 256;

}  // namespace

TerminalHost::TerminalHost(FrameRenderer& renderer, KeyDecoder& decoder) : renderer_(renderer), decoder_(decoder) {}

void TerminalHost::Start() {
  memcpy(startPalette_, emulated::PC.dac.entries, sizeof startPalette_);
  LayOut();
  Draw(false);
  deadline_ = Clock::now();
}

void TerminalHost::LayOut() {
  int columns, rows;
  if (TerminalSize(&columns, &rows)) renderer_.Resize(columns, rows);
}

void TerminalHost::Draw(bool waiting) {
  frame_.clear();
  renderer_.Render(emulated::PC, waiting, bell_, frame_);
  bell_ = false;
  if (!frame_.empty() && !WriteTerminal(frame_.data(), frame_.size())) EndAsSignal(SIGHUP);
  lastFrame_ = Clock::now();
  memcpy(shownPalette_, emulated::PC.dac.entries, sizeof shownPalette_);
}

bool FadeEnded(const uint8_t entries[][3], const uint8_t shown[64][3], const uint8_t start[64][3]) {
  if (memcmp(entries, shown, 64 * 3) == 0) return false;
  if (memcmp(entries, start, 64 * 3) == 0) return true;
  for (int entry = 0; entry < 64; ++entry)
    for (int component = 0; component < 3; ++component)
      if (entries[entry][component] != 0) return false;
  return true;
}

void TerminalHost::ActOnSignals(bool waiting) {
  DrainSignalWake();
  if (EndingSignal() != 0) throw emulated::RunStopped{};
  if (TakeStopRequest()) Suspend(waiting);
  if (TakeContinued()) {
    // Stopped by someone else and continued: the shell may have had the terminal.
    RetakeTerminal();
    renderer_.Invalidate();
    LayOut();
    Draw(waiting);
  }
  if (TakeResized()) {
    LayOut();
    Draw(waiting);
  }
}

void TerminalHost::Suspend(bool waiting) {
  GiveTerminalBack();
  const Clock::time_point stopped = Clock::now();
  StopProcess();
  TakeContinued();
  // The time spent stopped is no pause's: the effects go on where they were.
  deadline_ += Clock::now() - stopped;
  RetakeTerminal();
  renderer_.Invalidate();
  LayOut();
  Draw(waiting);
}

void TerminalHost::ReadInput(bool pausing) {
  uint8_t bytes[4096];
  const ssize_t length = read(STDIN_FILENO, bytes, sizeof bytes);
  if (length < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (length <= 0) {
    EndAsSignal(SIGHUP);  // the terminal is gone
    return;
  }
  lastInput_ = Clock::now();
  // A byte at a time, to know which keys a paste typed.
  for (ssize_t i = 0; i < length; ++i) {
    const bool pasted = decoder_.Pasting();
    decoded_.clear();
    decoder_.Feed(bytes + i, 1, decoded_);
    for (const emulated::Key& key : decoded_) Type(key, pausing && !pasted);
  }
}

void TerminalHost::Type(emulated::Key key, bool intoKeyBuffer) {
  if (intoKeyBuffer) {
    // As on a PC: into the BIOS buffer as it is typed, and lost when that is full.
    if (typed_.empty()) emulated::PushKey(key);
  } else if (typed_.size() < kTypedLimit) {
    typed_.push_back(key);
  }
}

void TerminalHost::TimeOutEscape(bool pausing) {
  if (!decoder_.Pending() || Clock::now() - lastInput_ < EscapeTimeout()) return;
  decoded_.clear();
  decoder_.Timeout(decoded_);
  for (const emulated::Key& key : decoded_) Type(key, pausing);
}

bool TerminalHost::FeedKeyBuffer() {
  bool fed = false;
  while (!typed_.empty() && emulated::PushKey(typed_.front())) {
    typed_.pop_front();
    fed = true;
  }
  return fed;
}

void TerminalHost::WaitForKey() {
  Draw(true);
  for (;;) {
    ActOnSignals(true);
    TimeOutEscape(false);
    if (FeedKeyBuffer() || emulated::BreakPending()) break;
    int timeout = -1;  // nothing to wait for but the terminal and the signals
    if (decoder_.Pending()) {
      const auto left = EscapeTimeout() - (Clock::now() - lastInput_);
      timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
      if (timeout < 0) timeout = 0;
    }
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    if (poll(fds, 2, timeout) > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput(false);
  }
  // Pauses count from here: the time spent waiting is no pause's.
  deadline_ = Clock::now();
}

void TerminalHost::PollKeys() {
  struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) ReadInput(false);
  TimeOutEscape(false);
  FeedKeyBuffer();
}

void TerminalHost::Pause(uint16_t milliseconds) {
  deadline_ += std::chrono::milliseconds(milliseconds);
  if (milliseconds >= kFrameIntervalMs || Clock::now() - lastFrame_ >= std::chrono::milliseconds(kFrameIntervalMs) ||
      FadeEnded(emulated::PC.dac.entries, shownPalette_, startPalette_))
    Draw(false);
  // Sleep to the deadline, not for the time asked: the drawing is part of the
  // pause. Keys are read meanwhile, so each is typed when it arrives and a lone
  // Escape times out when it should.
  for (;;) {
    ActOnSignals(false);
    TimeOutEscape(true);
    FeedKeyBuffer();
    const Clock::time_point now = Clock::now();
    if (deadline_ <= now) return;
    Clock::time_point until = deadline_;
    if (decoder_.Pending() && lastInput_ + EscapeTimeout() < until) until = lastInput_ + EscapeTimeout();
    const auto left = until > now ? until - now : Clock::duration::zero();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    struct timespec wait = {static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    if (ppoll(fds, 2, &wait, nullptr) > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput(true);
  }
}

}  // namespace terminal
