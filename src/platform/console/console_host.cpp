// The run in the Windows console; see console_host.h.
#include "platform/console/console_host.h"

#include "platform/console/console.h"

namespace console {

// More typed-ahead or pasted keys than any field takes: the rest are dropped.
constexpr size_t kTypedLimit = 256;

ConsoleHost::ConsoleHost(emulated::Machine& pc) : pc_(pc), typed_(kTypedLimit) {}

void ConsoleHost::Start() {
  framePolicy_.Start(pc_);
  Draw(false);
  deadline_ = Clock::now();
}

void ConsoleHost::Draw(bool showCursor) {
  Show(pc_, showCursor);
  framePolicy_.Sent(pc_, Clock::now().time_since_epoch());
}

void ConsoleHost::EndIfClosing() {
  if (WindowClosing()) throw emulated::RunStopped{};
}

void ConsoleHost::ReadInput(keys::KeyRoute route) {
  read_.clear();
  bool resized = false;
  ReadKeys(read_, &resized);
  for (const emulated::Key& key : read_) typed_.Type(key, route);
  if (resized) {
    Invalidate();
    Draw(pc_.waitingForKey);
  }
}

void ConsoleHost::WaitFor(Clock::time_point until) {
  DWORD timeout = INFINITE;
  if (until != Clock::time_point::max()) {
    const Clock::time_point now = Clock::now();
    // Rounded up: waking before the deadline would only come back to wait again.
    const auto left = until > now ? std::chrono::ceil<std::chrono::milliseconds>(until - now).count() : 0;
    timeout = left < INFINITE ? static_cast<DWORD>(left) : INFINITE - 1;
  }
  const HANDLE handles[2] = {InputHandle(), StopEvent()};
  WaitForMultipleObjects(2, handles, FALSE, timeout);
}

void ConsoleHost::WaitForKey() {
  Draw(true);
  for (;;) {
    EndIfClosing();
    ReadInput(keys::KeyRoute::kHold);
    if (typed_.FeedKeyBuffer() || emulated::BreakPending()) break;
    WaitFor(Clock::time_point::max());
  }
  // Pauses count from here: the time spent waiting is no pause's.
  deadline_ = Clock::now();
}

void ConsoleHost::Pause(uint16_t milliseconds) {
  deadline_ += std::chrono::milliseconds(milliseconds);
  if (framePolicy_.FrameBeforePause(pc_, milliseconds, Clock::now().time_since_epoch())) Draw(false);
  // Sleep to the deadline, not for the time asked: the drawing is part of the
  // pause. A key typed meanwhile meets the PC's key buffer as on a PC.
  for (;;) {
    EndIfClosing();
    ReadInput(keys::KeyRoute::kIntoKeyBuffer);
    typed_.FeedKeyBuffer();
    if (deadline_ <= Clock::now()) return;
    WaitFor(deadline_);
  }
}

void ConsoleHost::PollKeys() {
  ReadInput(keys::KeyRoute::kHold);
  typed_.FeedKeyBuffer();
}

void ConsoleHost::Bell() { MessageBeep(MB_OK); }

}  // namespace console
