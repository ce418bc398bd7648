// Frames, keys, pauses and signals for a run over a live connection.
#include "platform/host/live_host.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/host/signals.h"

namespace host {

namespace {

// More typed-ahead or pasted keys than any field takes: the rest are dropped.
constexpr size_t kTypedLimit = 256;

}  // namespace

LiveHost::LiveHost(ansi::FrameRenderer& renderer, ansi::KeyDecoder& decoder, Connection& connection)
    : renderer_(renderer), decoder_(decoder), connection_(connection), typed_(kTypedLimit) {}

void LiveHost::Start() {
  framePolicy_.Start(emulated::PC);
  LayOut();
  Draw(false);
  deadline_ = started_ = lastKey_ = Clock::now();
}

void LiveHost::LayOut() {
  int columns, rows;
  if (connection_.Size(&columns, &rows)) renderer_.Resize(columns, rows);
}

void LiveHost::Draw(bool waiting) {
  if (!connection_.Flush()) EndAsSignal(SIGHUP);
  if (connection_.Behind()) {
    // The last frame is still on its way: this one would only queue behind it.
    // The next frame after the link drains shows the screen as it is by then.
    frameOwed_ = true;
    return;
  }
  frameOwed_ = false;
  frame_.clear();
  renderer_.Render(emulated::PC, waiting, bell_, frame_);
  bell_ = false;
  if (!frame_.empty() && !connection_.Send(frame_)) EndAsSignal(SIGHUP);
  framePolicy_.Sent(emulated::PC, Clock::now().time_since_epoch());
}

void LiveHost::WaitFor(Clock::time_point until, bool waiting) {
  Clock::time_point wake = until;
  if (decoder_.Pending() && lastInput_ + EscapeTimeout() < wake) wake = lastInput_ + EscapeTimeout();
  if (limits_.timeLimited && started_ + limits_.timeLeft < wake) wake = started_ + limits_.timeLeft;
  if (limits_.idleNotice.count() > 0) {
    const Clock::time_point idle = lastKey_ + limits_.idleNotice + (idleNoticeShown_ ? limits_.idleEnd : Clock::duration{});
    if (idle < wake) wake = idle;
  }
  // Plain poll, which every POSIX system has: the signal handlers write to the
  // wake pipe, so no signal mask is needed. Milliseconds rounded up, so a wait
  // never ends just short of its deadline and spins.
  int timeout = -1;  // nothing to wait for but the connection and the signals
  if (wake != Clock::time_point::max()) {
    const Clock::time_point now = Clock::now();
    const auto left = wake > now ? std::chrono::ceil<std::chrono::milliseconds>(wake - now).count() : 0;
    timeout = static_cast<int>(std::min<decltype(left)>(left, std::numeric_limits<int>::max()));
  }
  const bool behind = connection_.Behind();
  struct pollfd fds[3] = {{connection_.InputFd(), POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}, {connection_.OutputFd(), POLLOUT, 0}};
  if (poll(fds, behind ? 3 : 2, timeout) <= 0) return;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput(!waiting);
  if (behind && (fds[2].revents & (POLLOUT | POLLHUP | POLLERR))) {
    if (!connection_.Flush()) EndAsSignal(SIGHUP);
    if (!connection_.Behind() && frameOwed_) Draw(waiting);
  }
}

void LiveHost::CheckLimits() {
  const Clock::time_point now = Clock::now();
  if (limits_.timeLimited && now - started_ >= limits_.timeLeft) {
    ending_ = CallEnding::kTimeUp;
    ShowNotice(limits_.timeNotice);
    throw emulated::RunStopped{};
  }
  if (limits_.idleNotice.count() == 0) return;
  if (!idleNoticeShown_ && now - lastKey_ >= limits_.idleNotice) {
    ShowNotice(limits_.idleText);
    idleNoticeShown_ = true;
  }
  if (idleNoticeShown_ && now - lastKey_ >= limits_.idleNotice + limits_.idleEnd) {
    ending_ = CallEnding::kIdle;
    ShowNotice(limits_.idleEndNotice);
    throw emulated::RunStopped{};
  }
}

void LiveHost::ShowNotice(const std::string& text) {
  // On the last row the caller sees, short of its last column, which would wrap
  // and scroll on some terminals; the screen's row comes back at the next key.
  int columns = emulated::kColumns, rows = emulated::kRows;
  connection_.Size(&columns, &rows);
  const int row = rows < emulated::kRows ? rows : emulated::kRows;
  char place[32];
  snprintf(place, sizeof place, "\x1b[0m\x1b[%d;%dH\x1b[1;37;41m", renderer_.Top() + row - 1, renderer_.Left());
  std::string notice = place + text.substr(0, emulated::kColumns - 1);
  notice.append(static_cast<size_t>(emulated::kColumns - 1) - text.substr(0, emulated::kColumns - 1).size(), ' ');
  notice += "\x1b[0m";
  renderer_.Overwritten(0);  // the notice stays until a key: only the pen and the cursor moved
  noticeRow_ = row;
  if (!connection_.Send(notice)) EndAsSignal(SIGHUP);
}

void LiveHost::ActOnSignals(bool waiting) {
  DrainSignalWake();
  if (EndingSignal() != 0) throw emulated::RunStopped{};
  if (TakeStopRequest()) Suspend(waiting);
  if (TakeContinued()) {
    // Stopped by someone else and continued: the shell may have had the terminal.
    connection_.Retake();
    renderer_.Invalidate();
    LayOut();
    Draw(waiting);
  }
  if (TakeResized()) {
    LayOut();
    Draw(waiting);
  }
}

void LiveHost::Suspend(bool waiting) {
  connection_.GiveBack();
  const Clock::time_point stopped = Clock::now();
  StopProcess();
  TakeContinued();
  // The time spent stopped is no pause's: the effects go on where they were.
  deadline_ += Clock::now() - stopped;
  connection_.Retake();
  renderer_.Invalidate();
  LayOut();
  Draw(waiting);
}

void LiveHost::ReadInput(bool pausing) {
  std::string bytes;
  if (!connection_.Read(bytes)) {
    EndAsSignal(SIGHUP);  // the terminal is gone
    return;
  }
  if (!bytes.empty()) Decode(bytes, pausing);
}

void LiveHost::Decode(const std::string& bytes, bool pausing) {
  lastInput_ = lastKey_ = Clock::now();
  idleNoticeShown_ = false;
  if (noticeRow_ != 0) {
    renderer_.Overwritten(noticeRow_);  // the screen's row comes back in the next frame
    noticeRow_ = 0;
  }
  // A byte at a time, to know which keys a paste typed.
  for (const char byte : bytes) {
    const bool pasted = decoder_.Pasting();
    decoded_.clear();
    decoder_.Feed(reinterpret_cast<const uint8_t*>(&byte), 1, decoded_);
    for (const emulated::Key& key : decoded_) typed_.Type(key, pausing && !pasted);
  }
}

void LiveHost::TypeAhead(const std::vector<emulated::Key>& keys) {
  for (const emulated::Key& key : keys) typed_.Type(key, false);
}

void LiveHost::TimeOutEscape(bool pausing) {
  if (!decoder_.Pending() || Clock::now() - lastInput_ < EscapeTimeout()) return;
  decoded_.clear();
  decoder_.Timeout(decoded_);
  for (const emulated::Key& key : decoded_) typed_.Type(key, pausing);
}

void LiveHost::WaitForKey() {
  Draw(true);
  for (;;) {
    ActOnSignals(true);
    CheckLimits();
    TimeOutEscape(false);
    if (typed_.FeedKeyBuffer() || emulated::BreakPending()) break;
    WaitFor(Clock::time_point::max(), true);
  }
  // Pauses count from here: the time spent waiting is no pause's.
  deadline_ = Clock::now();
}

void LiveHost::PollKeys() {
  struct pollfd fd = {connection_.InputFd(), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) ReadInput(false);
  TimeOutEscape(false);
  typed_.FeedKeyBuffer();
}

void LiveHost::Pause(uint16_t milliseconds) {
  deadline_ += std::chrono::milliseconds(milliseconds);
  if (framePolicy_.FrameBeforePause(emulated::PC, milliseconds, Clock::now().time_since_epoch())) Draw(false);
  // Sleep to the deadline, not for the time asked: the drawing is part of the
  // pause. Keys are read meanwhile, so each is typed when it arrives and a lone
  // Escape times out when it should.
  for (;;) {
    ActOnSignals(false);
    CheckLimits();
    TimeOutEscape(true);
    typed_.FeedKeyBuffer();
    if (deadline_ <= Clock::now()) return;
    WaitFor(deadline_, false);
  }
}

}  // namespace host
