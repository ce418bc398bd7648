// What the system's wait watches, as the connection or the key source names it:
// a descriptor on POSIX, a HANDLE on Windows. The host only passes it on; the
// system that waits knows what it is.
#pragma once
#include <stdint.h>

namespace host {

struct WaitHandle {
  intptr_t value = -1;  // -1: nothing to wait on
};

// A wait: for input, and for room to write where a slow link is behind.
struct WaitOn {
  WaitHandle input;
  WaitHandle output;
};

}  // namespace host
