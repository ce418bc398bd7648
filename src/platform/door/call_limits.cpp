// The door's limits, as the live host asks them at each step of a pause or a key wait.
#include "platform/door/call_limits.h"

#include "platform/emulated/machine.h"

namespace door {

CallLimitSettings DoorCallLimits(std::chrono::seconds timeLeft, std::chrono::seconds idleNotice,
                                 std::chrono::seconds idleEnd, std::chrono::seconds closingHold) {
  CallLimitSettings settings;
  // No time left at all ends the call at its first key wait or pause, with the notice.
  settings.timeLimited = true;
  settings.timeLeft = timeLeft;
  settings.timeWarning = std::chrono::minutes(2);
  settings.idleNotice = idleNotice;
  settings.idleEnd = idleEnd;
  settings.timeWarningText = [](int minutes) {
    return (minutes == 1 ? std::string("1 minute") : std::to_string(minutes) + " minutes") +
           " left on the board: finish the form, or it closes without saving.";
  };
  settings.timeNotice = "Your time on the board is up: the form closes without saving.";
  settings.savedTimeNotice = "Your time on the board is up. Your application is saved.";
  settings.idleText = "No key for a while: type something, or the form closes without saving.";
  settings.idleEndNotice = "No key for too long: the form closes without saving.";
  settings.saved = [] { return emulated::WrittenFileName()[0] != 0; };
  settings.closingHold = closingHold;
  settings.closingNotice = "Your application is saved. Press a key once you have read where to send it.";
  return settings;
}

host::ScreenHold CallLimits::FileInPlace(host::TimePoint now) {
  if (settings_.fileInPlace) settings_.fileInPlace();
  host::Clock::duration length = settings_.closingHold;
  if (settings_.timeLimited && TimeUp() - now < length) length = TimeUp() - now;
  return {settings_.closingNotice, length};
}

void CallLimits::WaitingForKey(host::TimePoint now) {
  // The opening's effects ask nothing of the caller: no idle time before this.
  if (waitedForKey_) return;
  waitedForKey_ = true;
  if (lastKey_ < now) lastKey_ = now;
}

void CallLimits::KeyTyped(host::TimePoint now) {
  lastKey_ = now;
  idleNoticeShown_ = false;
}

bool CallLimits::WarningDue() const {
  return settings_.timeLimited && settings_.timeWarning.count() > 0 && !warned_ && !Saved();
}

bool CallLimits::IdleCounts() const { return settings_.idleNotice.count() > 0 && waitedForKey_ && !Saved(); }

host::LimitVerdict CallLimits::Check(host::TimePoint now) {
  if (settings_.timeLimited && now >= TimeUp())
    return {Saved() ? settings_.savedTimeNotice : settings_.timeNotice, host::CallEnding::kTimeUp};
  if (WarningDue() && now >= TimeUp() - settings_.timeWarning) {
    warned_ = true;
    // Whole minutes, rounded up: "2 minutes" while more than one is left.
    const host::Clock::duration left = TimeUp() - now;
    const auto minutes = (left + std::chrono::minutes(1) - host::Clock::duration(1)) / std::chrono::minutes(1);
    return {settings_.timeWarningText(static_cast<int>(minutes)), host::CallEnding::kNone};
  }
  if (!IdleCounts()) return {};
  if (!idleNoticeShown_ && now - lastKey_ >= settings_.idleNotice) {
    idleNoticeShown_ = true;
    idleNoticeShownAt_ = now;
    return {settings_.idleText, host::CallEnding::kNone};
  }
  // The caller has the whole of idleEnd to answer the notice, however late it came.
  if (idleNoticeShown_ && now - idleNoticeShownAt_ >= settings_.idleEnd)
    return {settings_.idleEndNotice, host::CallEnding::kIdle};
  return {};
}

host::TimePoint CallLimits::NextCheck() const {
  host::TimePoint next = host::TimePoint::max();
  if (settings_.timeLimited) next = TimeUp();
  if (WarningDue() && TimeUp() - settings_.timeWarning < next) next = TimeUp() - settings_.timeWarning;
  if (IdleCounts()) {
    const host::TimePoint idle = idleNoticeShown_ ? idleNoticeShownAt_ + settings_.idleEnd : lastKey_ + settings_.idleNotice;
    if (idle < next) next = idle;
  }
  return next;
}

}  // namespace door
