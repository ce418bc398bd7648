// Asking the terminal at the other end of a connection something before a run:
// its answers come back through the key decoder, with whatever the user types
// meanwhile, which stays the user's keys.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ansi/key_decoder.h"
#include "platform/emulated/machine.h"
#include "platform/host/connection.h"
#include "platform/host/system.h"

namespace host {

// Sends question and hands each reply that comes back to take, until take says
// the answer is complete, the connection is gone or ceiling has passed on
// system's clock. A signal ends no query: it stays for the run, which acts on it
// at its start. Keys the decoder reads meanwhile are appended to typed, for the
// run's type-ahead.
void AskTerminal(Connection& connection, System& system, ansi::KeyDecoder& decoder, const std::string& question,
                 std::chrono::milliseconds ceiling, const std::function<bool(const ansi::TerminalReply&)>& take,
                 std::vector<emulated::Key>& typed);

}  // namespace host
