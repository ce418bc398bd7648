// Frames, keys, pauses and signals for a live run.
#include "platform/host/live_host.h"

namespace host {

namespace {

// More typed-ahead or pasted keys than any field takes: the rest are dropped.
constexpr size_t kTypedLimit = 256;
// A wait that ends this much after its time was the process stopped from outside
// (SIGSTOP, then SIGCONT) or the machine stalled; a shorter delay the pauses'
// deadline catches up.
constexpr Clock::duration kStall = std::chrono::milliseconds(100);

}  // namespace

// The phase of one of the program's calls, back to running when it returns.
class LiveHost::InPhase {
 public:
  InPhase(LiveHost& host, Phase phase) : host_(host) { host_.phase_ = phase; }
  ~InPhase() { host_.phase_ = Phase::kRunning; }
  InPhase(const InPhase&) = delete;
  InPhase& operator=(const InPhase&) = delete;

 private:
  LiveHost& host_;
};

LiveHost::LiveHost(emulated::Machine& pc, Screen& screen, KeySource& keys, System& system)
    : pc_(pc), screen_(screen), keys_(keys), system_(system), typed_(kTypedLimit) {}

void LiveHost::Start() {
  framePolicy_.Start(pc_);
  LayOut();
  Draw();
  deadline_ = system_.Now();
  if (limits_ != nullptr) limits_->Started(deadline_);
}

bool LiveHost::LayOut() {
  int columns, rows;
  if (!screen_.Size(&columns, &rows) || (columns == laidColumns_ && rows == laidRows_)) return false;
  laidColumns_ = columns;
  laidRows_ = rows;
  screen_.Resize(columns, rows);
  return true;
}

void LiveHost::Draw() {
  if (!screen_.Flush()) system_.HangUp();
  if (screen_.Behind()) {
    // The last frame is still on its way: this one would only queue behind it.
    // The next frame after the link drains shows the screen as it is by then.
    frameOwed_ = true;
    return;
  }
  frameOwed_ = false;
  const bool shown = screen_.Render(pc_, phase_ == Phase::kWaitingForKey, bell_);
  bell_ = false;
  if (!shown) system_.HangUp();
  framePolicy_.Sent(pc_, system_.Now().time_since_epoch());
}

void LiveHost::WaitFor(TimePoint until) {
  TimePoint wake = until;
  if (keys_.Pending() && lastInput_ + keys_.PendingTimeout() < wake) wake = lastInput_ + keys_.PendingTimeout();
  if (limits_ != nullptr && limits_->NextCheck() < wake) wake = limits_->NextCheck();
  const bool behind = screen_.Behind();
  const TimePoint asked = system_.Now();
  const Ready ready = system_.Wait(Waits(), wake, behind);
  // The time stopped or stalled is no pause's: the effects go on where they were,
  // as after Ctrl-Z.
  if (wake != TimePoint::max()) {
    const Clock::duration late = system_.Now() - (wake > asked ? wake : asked);
    if (late > kStall) deadline_ += late;
  }
  if (ready.input) ReadInput();
  if (behind && ready.room) {
    if (!screen_.Flush()) system_.HangUp();
    if (!screen_.Behind() && frameOwed_) Draw();
  }
}

void LiveHost::CheckLimits() {
  if (limits_ == nullptr) return;
  for (;;) {
    const LimitVerdict verdict = limits_->Check(system_.Now());
    if (!verdict.notice.empty()) ShowNotice(verdict.notice);
    if (verdict.ending != CallEnding::kNone) {
      ending_ = verdict.ending;
      throw emulated::RunStopped{};
    }
    if (verdict.notice.empty()) return;
  }
}

void LiveHost::ShowNotice(const std::string& text) {
  // On the last row the caller sees; the screen's row comes back at the next key.
  int columns = emulated::kColumns, rows = emulated::kRows;
  screen_.Size(&columns, &rows);
  const int row = rows < emulated::kRows ? rows : emulated::kRows;
  noticeRow_ = row;
  if (!screen_.ShowNotice(row, text)) system_.HangUp();
}

void LiveHost::FileInPlace() {
  if (limits_ == nullptr) return;
  const ScreenHold hold = limits_->FileInPlace(system_.Now());
  typed_.FeedKeyBuffer();
  // A key typed ahead has said to go on already.
  if (hold.length <= Clock::duration::zero() || pc_.keyCount > 0) return;
  Draw();
  if (!hold.notice.empty()) ShowNotice(hold.notice);
  const TimePoint start = system_.Now(), end = start + hold.length;
  while (lastInput_ < start && system_.Now() < end) {
    ActOnSignals();
    WaitFor(end);
  }
  // The time held is no pause's: the effects after it take their own.
  deadline_ = system_.Now();
}

void LiveHost::ActOnSignals() {
  const Signals signals = system_.TakeSignals();
  if (signals.ending != 0) throw emulated::RunStopped{};
  if (signals.stop) {
    Suspend();
  } else if (signals.continued) {
    // Stopped by someone else and continued: the shell may have had the terminal.
    screen_.Retake();
    Redraw();
  }
  if (signals.resized) {
    LayOut();
    Draw();
  }
}

void LiveHost::Suspend() {
  screen_.GiveBack();
  const TimePoint stopped = system_.Now();
  system_.StopProcess();
  // The time spent stopped is no pause's: the effects go on where they were.
  deadline_ += system_.Now() - stopped;
  screen_.Retake();
  Redraw();
}

void LiveHost::Redraw() {
  screen_.Invalidate();
  LayOut();
  Draw();
}

void LiveHost::ReadInput() {
  arrived_.clear();
  bool arrived = false;
  if (!keys_.Read(arrived_, &arrived)) {
    system_.HangUp();  // the caller or the terminal is gone
    return;
  }
  if (arrived) {
    lastInput_ = system_.Now();
    if (limits_ != nullptr) limits_->KeyTyped(lastInput_);
    if (noticeRow_ != 0) {
      screen_.Uncover(noticeRow_);  // the screen's row comes back in the next frame
      noticeRow_ = 0;
    }
    for (const ArrivedKey& key : arrived_) typed_.Type(key.key, Route(key.pasted));
  }
  // A new size among the input (a telnet window size, which leaves no bytes, a
  // cursor report): the screen comes up as soon as it fits, or the notice as
  // soon as it does not.
  if (LayOut()) Draw();
}

keys::KeyRoute LiveHost::Route(bool pasted) const {
  // Typed during a pause, a key meets the PC's key buffer as it would on a PC; a
  // paste, or keys that come while a key is awaited, wait for the program.
  return phase_ == Phase::kPausing && !pasted ? keys::KeyRoute::kIntoKeyBuffer : keys::KeyRoute::kHold;
}

void LiveHost::TypeAhead(const std::vector<emulated::Key>& keys) {
  for (const emulated::Key& key : keys) typed_.Type(key, keys::KeyRoute::kHold);
}

void LiveHost::TimeOutEscape() {
  if (!keys_.Pending() || system_.Now() - lastInput_ < keys_.PendingTimeout()) return;
  timedOut_.clear();
  keys_.TimeOut(timedOut_);
  for (const emulated::Key& key : timedOut_) typed_.Type(key, Route(false));
}

void LiveHost::WaitForKey() {
  const InPhase phase(*this, Phase::kWaitingForKey);
  if (limits_ != nullptr) limits_->WaitingForKey(system_.Now());
  Draw();
  for (;;) {
    ActOnSignals();
    CheckLimits();
    TimeOutEscape();
    if (typed_.FeedKeyBuffer() || emulated::BreakPending()) break;
    // The caller half-closed: the keys sent before are the program's, and a key
    // wait with none left and none to come is the hang-up.
    if (keys_.InputEnded() && !keys_.Pending()) {
      system_.HangUp();
      continue;
    }
    WaitFor(TimePoint::max());
  }
  // Pauses count from here: the time spent waiting is no pause's.
  deadline_ = system_.Now();
}

void LiveHost::PollKeys() {
  if (system_.Wait(Waits(), TimePoint::min(), false).input) ReadInput();
  TimeOutEscape();
  typed_.FeedKeyBuffer();
}

void LiveHost::Pause(uint16_t milliseconds) {
  const InPhase phase(*this, Phase::kPausing);
  deadline_ += std::chrono::milliseconds(milliseconds);
  if (framePolicy_.FrameBeforePause(pc_, milliseconds, system_.Now().time_since_epoch())) Draw();
  // Sleep to the deadline, not for the time asked: the drawing is part of the
  // pause. Keys are read meanwhile, so each is typed when it arrives and a lone
  // Escape times out when it should.
  for (;;) {
    ActOnSignals();
    CheckLimits();
    TimeOutEscape();
    typed_.FeedKeyBuffer();
    if (deadline_ <= system_.Now()) return;
    WaitFor(deadline_);
  }
}

}  // namespace host
