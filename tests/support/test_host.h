// A host for driving the emulated PC in-process: keys from a list, a virtual clock.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "platform/emulated/machine.h"

namespace test_support {

class TestHost : public emulated::Host {
 public:
  // Each key is typed when the program waits with nothing in the buffer; when
  // none are left the run stops.
  std::deque<emulated::Key> keys;
  uint64_t milliseconds = 0;
  std::string standardOutput;

  void Type(const std::string& text);
  void WaitForKey() override;
  void Pause(uint16_t ms) override { milliseconds += ms; }
  void WriteStandardOutput(const char* bytes, size_t length) override { standardOutput.append(bytes, length); }
};

}  // namespace test_support
