// Where the live host's keys come from, as the PC's keys: an ANSI terminal's
// bytes decoded (ansi_keys.h), or a console's key events.
#pragma once
#include <vector>

#include "platform/emulated/machine.h"
#include "platform/host/system.h"
#include "platform/host/wait_handle.h"

namespace host {

// A key read, and whether it came in a paste.
struct ArrivedKey {
  emulated::Key key;
  bool pasted = false;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waited on for input.
  virtual WaitHandle Input() const = 0;
  // Appends the keys that have arrived; *arrived says that anything came (a
  // key, or only the start of one). False once the other side is gone.
  virtual bool Read(std::vector<ArrivedKey>& keys, bool* arrived) = 0;
  // No key will come after those read (the connection's input ended).
  virtual bool InputEnded() const { return false; }
  // A key that waits for what may follow it (a lone Escape): TimeOut types it
  // once PendingTimeout has passed since the last input.
  virtual bool Pending() const { return false; }
  virtual Clock::duration PendingTimeout() const { return {}; }
  virtual void TimeOut(std::vector<emulated::Key>&) {}
};

}  // namespace host
