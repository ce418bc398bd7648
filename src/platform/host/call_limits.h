// How long a door's caller may stay, and what they are told as it runs out. The
// user's own terminal has none of these.
#pragma once
#include <chrono>
#include <string>

namespace host {

struct CallLimits {
  bool timeLimited = false;
  std::chrono::seconds timeLeft{0};    // from the start, when timeLimited
  std::chrono::seconds idleNotice{0};  // no key for this long shows idleText; 0: never
  std::chrono::seconds idleEnd{0};     // and this long after the notice ends the run
  std::string timeNotice, idleText, idleEndNotice;
};

enum class CallEnding { kNone, kTimeUp, kIdle };

}  // namespace host
