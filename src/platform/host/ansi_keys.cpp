// Bytes to keys; see ansi_keys.h.
#include "platform/host/ansi_keys.h"

#include <string>

namespace host {

bool AnsiKeys::Read(std::vector<ArrivedKey>& keys, bool* arrived) {
  std::string bytes;
  *arrived = false;
  if (!connection_.Read(bytes)) return false;
  *arrived = !bytes.empty();
  // A byte at a time, to know which keys a paste typed.
  for (const char byte : bytes) {
    const bool pasted = decoder_.Pasting();
    decoded_.clear();
    decoder_.Feed(reinterpret_cast<const uint8_t*>(&byte), 1, decoded_);
    for (const emulated::Key& key : decoded_) keys.push_back({key, pasted});
  }
  ansi::TerminalReply reply;
  while (decoder_.TakeReply(&reply)) connection_.Replied(reply);
  return true;
}

}  // namespace host
