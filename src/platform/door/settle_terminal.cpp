// Settling the caller's terminal before the form starts.
#include "platform/door/settle_terminal.h"

#include <poll.h>

#include <chrono>
#include <string>

#include "platform/door/telnet.h"
#include "platform/host/signals.h"

namespace door {

namespace {

constexpr char kFromReport[] = "from the cursor report";

// What the caller's side has sent, through the decoder: keys typed, and the
// terminal's answers taken into settled. True once the cursor report is in.
bool TakeInput(Link& link, ansi::KeyDecoder& decoder, Settled* settled) {
  std::string data;
  if (!link.Read(data)) return false;
  decoder.Feed(reinterpret_cast<const uint8_t*>(data.data()), data.size(), settled->typed);
  bool reported = false;
  ansi::TerminalReply reply;
  while (decoder.TakeReply(&reply)) {
    if (reply.kind == ansi::TerminalReply::Kind::kDeviceAttributes) settled->palette = reply.settablePalette;
    if (reply.kind != ansi::TerminalReply::Kind::kCursorPosition) continue;
    reported = true;
    if (reply.row >= 2 && reply.column >= 2) {
      settled->columns = reply.column;
      settled->rows = reply.row;
      settled->source = kFromReport;
    }
  }
  return reported;
}

// The size the host and the link know, for a terminal that gave no report.
void TakeHints(const Link& link, const Options& options, const DropFile& drop, Settled* settled) {
  int columns = 0, rows = 0;
  if (options.columns > 0 || options.rows > 0) {
    settled->columns = options.columns > 0 ? options.columns : 80;
    settled->rows = options.rows > 0 ? options.rows : 24;
    settled->source = "from the command line";
  } else if (drop.rows > 0) {
    settled->rows = drop.rows;
    settled->source = "from the drop file";
  } else if (link.SizeHint(&columns, &rows)) {
    settled->columns = columns;
    settled->rows = rows;
    settled->source = link.Telnet() ? "from telnet" : "from the pseudo-terminal";
  }
}

}  // namespace

Settled SettleTerminal(Link& link, ansi::KeyDecoder& decoder, const Options& options, const DropFile& drop) {
  Settled settled;
  if (options.negotiate && link.Telnet()) link.SendTelnetCommands(TelnetCharacterMode());
  const std::string ask = options.replyWaitMs > 0 ? "\x1b[<c\x1b[255;255H\x1b[6n" : "";
  // Whatever the caller's client sent before the door started (a telnet window
  // size among it) is read first, and what comes while the door waits after.
  bool reported = false;
  struct pollfd waiting = {link.InputFd(), POLLIN, 0};
  if (poll(&waiting, 1, 0) > 0) reported = TakeInput(link, decoder, &settled);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.replyWaitMs);
  if (!ask.empty() && link.Send(ask.data(), ask.size())) {
    while (!reported && !link.Gone()) {
      const int left = MillisecondsUntil(end);
      if (left <= 0) break;
      struct pollfd fds[2] = {{link.InputFd(), POLLIN, 0}, {host::SignalWakeFd(), POLLIN, 0}};
      if (poll(fds, 2, left) <= 0) continue;
      if (fds[1].revents & POLLIN) break;  // a signal: the host acts on it at once
      reported = TakeInput(link, decoder, &settled);
      link.Flush();
    }
  }
  if (settled.source != kFromReport) TakeHints(link, options, drop, &settled);
  return settled;
}

}  // namespace door
