// The door's limits on a call: the time the board left the caller (with a warning
// before it runs out), and inactivity (a notice after a while without a key, then
// the end a while after the notice), counted from the form's first key wait, not
// through the opening. Once the application is saved nothing needs a key and
// nothing is lost: no warning or idle limit, and the time up says so. The live
// host applies them; the user's own terminal has none.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "platform/host/run_limits.h"

namespace door {

struct CallLimitSettings {
  bool timeLimited = false;
  std::chrono::seconds timeLeft{0};     // from the start, when timeLimited
  std::chrono::seconds timeWarning{0};  // this long before the time left runs out, a warning; 0: none
  std::chrono::seconds idleNotice{0};   // no key for this long shows idleText; 0: never
  std::chrono::seconds idleEnd{0};      // and this long after the notice ends the run
  std::string timeNotice, savedTimeNotice, idleText, idleEndNotice;
  // The warning for the whole minutes left, rounded up.
  std::function<std::string(int minutesLeft)> timeWarningText;
  // Whether the application file is written; never, when not given.
  std::function<bool()> saved;
  // Told the moment the file is in place (the door's log line).
  std::function<void()> fileInPlace;
  // Then the closing screen, which says where to send the application, is kept
  // this long at most (within the time left) with closingNotice, until a key.
  std::chrono::seconds closingHold{0};
  std::string closingNotice;
};

// The door's own: the notices its callers read, a warning two minutes ahead, and
// the emulated PC's file as the sign that the application is saved.
CallLimitSettings DoorCallLimits(std::chrono::seconds timeLeft, std::chrono::seconds idleNotice,
                                 std::chrono::seconds idleEnd, std::chrono::seconds closingHold);

class CallLimits : public host::RunLimits {
 public:
  explicit CallLimits(CallLimitSettings settings) : settings_(std::move(settings)) {}

  void Started(host::TimePoint now) override { started_ = lastKey_ = now; }
  void WaitingForKey(host::TimePoint now) override;
  void KeyTyped(host::TimePoint now) override;
  host::LimitVerdict Check(host::TimePoint now) override;
  host::ScreenHold FileInPlace(host::TimePoint now) override;
  host::TimePoint NextCheck() const override;

 private:
  bool Saved() const { return settings_.saved && settings_.saved(); }
  host::TimePoint TimeUp() const { return started_ + settings_.timeLeft; }
  bool WarningDue() const;
  bool IdleCounts() const;

  CallLimitSettings settings_;
  host::TimePoint started_, lastKey_;
  bool waitedForKey_ = false;  // the idle clock runs from the first key wait
  bool warned_ = false;
  bool idleNoticeShown_ = false;
  host::TimePoint idleNoticeShownAt_;
};

}  // namespace door
