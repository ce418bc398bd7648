#include "support/test_host.h"

namespace test_support {

void TestHost::Type(const std::string& text) {
  for (unsigned char c : text) keys.push_back(emulated::Key{c, 0});
}

void TestHost::WaitForKey() {
  if (keys.empty()) throw emulated::RunStopped{};
  emulated::PushKey(keys.front());
  keys.pop_front();
}

}  // namespace test_support
