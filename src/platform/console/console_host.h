// The emulated PC's host in the Windows console: the PC's cells shown as console
// cells, keys from the console's input events, real time for pauses, Ctrl-C and
// Ctrl-Break as the PC's Ctrl-Break, and a closed window ending the run. The
// pauses, the frame policy and the typed keys follow the live host's rules.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "platform/ansi/frame_policy.h"
#include "platform/emulated/machine.h"
#include "platform/keys/typed_keys.h"

namespace console {

class ConsoleHost : public emulated::Host {
 public:
  explicit ConsoleHost(emulated::Machine& pc);

  // The clock starts and the blank screen is shown.
  void Start();
  void WaitForKey() override;
  void Pause(uint16_t milliseconds) override;
  void PollKeys() override;
  void Bell() override;
  // Kept until the console is given back.
  void WriteStandardOutput(const char* bytes, size_t length) override { standardOutput_.append(bytes, length); }
  const std::string& StandardOutput() const { return standardOutput_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(bool showCursor);
  // Waits for input or the stop event until then (Clock::time_point::max(): no limit).
  void WaitFor(Clock::time_point until);
  void ReadInput(keys::KeyRoute route);
  void EndIfClosing();

  emulated::Machine& pc_;
  ansi::FramePolicy framePolicy_;
  keys::TypedKeys typed_;
  Clock::time_point deadline_;  // when the pauses so far are over
  std::vector<emulated::Key> read_;
  std::string standardOutput_;
};

}  // namespace console
