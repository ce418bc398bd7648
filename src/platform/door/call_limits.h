// The door's limits on a call: the time the board left the caller, and
// inactivity (a notice after a while without a key, then the end a while after
// the notice). The live host applies them; the user's own terminal has none.
#pragma once
#include <chrono>
#include <string>
#include <utility>

#include "platform/host/run_limits.h"

namespace door {

struct CallLimitSettings {
  bool timeLimited = false;
  std::chrono::seconds timeLeft{0};    // from the start, when timeLimited
  std::chrono::seconds idleNotice{0};  // no key for this long shows idleText; 0: never
  std::chrono::seconds idleEnd{0};     // and this long after the notice ends the run
  std::string timeNotice, idleText, idleEndNotice;
};

class CallLimits : public host::RunLimits {
 public:
  explicit CallLimits(CallLimitSettings settings) : settings_(std::move(settings)) {}

  void Started(host::TimePoint now) override { started_ = lastKey_ = now; }
  void KeyTyped(host::TimePoint now) override;
  host::LimitVerdict Check(host::TimePoint now) override;
  host::TimePoint NextCheck() const override;

 private:
  CallLimitSettings settings_;
  host::TimePoint started_, lastKey_;
  bool idleNoticeShown_ = false;
  host::TimePoint idleNoticeShownAt_;
};

}  // namespace door
