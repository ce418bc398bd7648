// Runs the program on the emulated PC with keys from a key script and calls back
// at every pause and every key wait: no coalescing, so whoever draws frames sees
// every state the program passes through.
#pragma once
#include <functional>
#include <utility>

#include "platform/emulated/machine.h"
#include "platform/replay/key_script.h"

namespace terminal_test {

class ScriptedFrames : public emulated::Host {
 public:
  // frame(waiting): waiting is true at a key wait.
  ScriptedFrames(const replay::KeyScript& script, std::function<void(bool)> frame)
      : script_(script), frame_(std::move(frame)) {}

  // Each step of the script is typed at a key wait; when none is left the run stops.
  void WaitForKey() override {
    frame_(true);
    if (next_ == script_.steps.size()) throw emulated::RunStopped{};
    for (const replay::ScriptKey& key : script_.steps[next_]) emulated::PushKey(key.key);
    ++next_;
  }
  void Pause(uint16_t) override { frame_(false); }
  void WriteStandardOutput(const char*, size_t) override {}

 private:
  const replay::KeyScript& script_;
  std::function<void(bool)> frame_;
  size_t next_ = 0;
};

}  // namespace terminal_test
