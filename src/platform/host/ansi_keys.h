// The PC's keys from an ANSI terminal's bytes over a connection: the key
// decoder's keys, and the terminal's replies among them handed to the
// connection.
#pragma once
#include <vector>

#include "platform/ansi/key_decoder.h"
#include "platform/host/connection.h"
#include "platform/host/key_source.h"

namespace host {

class AnsiKeys : public KeySource {
 public:
  AnsiKeys(ansi::KeyDecoder& decoder, Connection& connection) : decoder_(decoder), connection_(connection) {}

  WaitHandle Input() const override { return connection_.Input(); }
  bool Read(std::vector<ArrivedKey>& keys, bool* arrived) override;
  bool InputEnded() const override { return connection_.InputEnded(); }
  bool Pending() const override { return decoder_.Pending(); }
  Clock::duration PendingTimeout() const override { return std::chrono::milliseconds(decoder_.EscapeTimeoutMs()); }
  void TimeOut(std::vector<emulated::Key>& keys) override { decoder_.Timeout(keys); }

 private:
  ansi::KeyDecoder& decoder_;
  Connection& connection_;
  std::vector<emulated::Key> decoded_;
};

}  // namespace host
