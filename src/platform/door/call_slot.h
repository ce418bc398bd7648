// A place among the calls at once that a board allows (--most-calls): one of N
// lock files in the run folder, .morvisk-call-K.lock, held for the call's life.
// The kernel lets go of it at any end, a SIGKILL or a crash included, so no
// place is ever lost.
#pragma once
#include <string>

namespace door {

class CallSlot {
 public:
  CallSlot() = default;
  ~CallSlot();
  CallSlot(const CallSlot&) = delete;
  CallSlot& operator=(const CallSlot&) = delete;

  // Takes a free place of most in the folder dirFd; false when every one is held
  // by a call, or with *reason when the places cannot be made at all.
  bool Take(int dirFd, int most, std::string* reason);

 private:
  int fd_ = -1;
};

}  // namespace door
