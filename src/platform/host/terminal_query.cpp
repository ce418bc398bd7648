// A question to the terminal and the wait for its answer; see terminal_query.h.
#include "platform/host/terminal_query.h"

namespace host {

void AskTerminal(Connection& connection, System& system, ansi::KeyDecoder& decoder, const std::string& question,
                 std::chrono::milliseconds ceiling, const std::function<bool(const ansi::TerminalReply&)>& take,
                 std::vector<emulated::Key>& typed) {
  if (!connection.Send(question)) return;
  const TimePoint end = system.Now() + ceiling;
  while (system.Now() < end) {
    if (!system.Wait({connection.Input(), connection.Output()}, end, false).input) {
      // A signal woke the wait, or the ceiling passed.
      system.ClearWake();
      continue;
    }
    std::string bytes;
    if (!connection.Read(bytes)) return;
    decoder.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), typed);
    // A telnet link may owe the other side its answers to options.
    connection.Flush();
    ansi::TerminalReply reply;
    bool answered = false;
    while (decoder.TakeReply(&reply)) answered = take(reply) || answered;
    if (answered) return;
  }
}

}  // namespace host
