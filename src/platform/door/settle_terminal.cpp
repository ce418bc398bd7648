// Settling the caller's terminal before the form starts.
#include "platform/door/settle_terminal.h"

#include <chrono>
#include <string>

#include "platform/door/telnet.h"
#include "platform/host/real_system.h"
#include "platform/host/terminal_query.h"

namespace door {

namespace {

constexpr char kFromReport[] = "from the cursor report";

// A terminal's answer taken into settled; true when it is the cursor report.
bool TakeReply(const ansi::TerminalReply& reply, Settled* settled) {
  if (reply.kind == ansi::TerminalReply::Kind::kDeviceAttributes) settled->palette = reply.settablePalette;
  if (reply.kind != ansi::TerminalReply::Kind::kCursorPosition) return false;
  if (RealSize(reply.column, reply.row)) {
    settled->columns = reply.column;
    settled->rows = reply.row;
    settled->source = kFromReport;
  }
  return true;
}

// What the caller's side sent before anything was asked, through the decoder:
// keys typed, and any answers. True once the cursor report is in.
bool TakeWaitingInput(Link& link, ansi::KeyDecoder& decoder, Settled* settled) {
  std::string data;
  if (!link.Read(data)) return false;
  decoder.Feed(reinterpret_cast<const uint8_t*>(data.data()), data.size(), settled->typed);
  bool reported = false;
  ansi::TerminalReply reply;
  while (decoder.TakeReply(&reply)) reported = TakeReply(reply, settled) || reported;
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
  } else if (link.SizeHint(&columns, &rows) && RealSize(columns, rows)) {
    settled->columns = columns;
    settled->rows = rows;
    settled->source = link.Telnet() ? "from telnet" : "from the pseudo-terminal";
  }
}

}  // namespace

Settled SettleTerminal(Link& link, ansi::KeyDecoder& decoder, const Options& options, const DropFile& drop) {
  Settled settled;
  if (options.negotiate && link.Telnet()) link.SendTelnetCommands(TelnetCharacterMode());
  const std::string ask = options.replyWaitMs > 0 ? std::string("\x1b[<c") + kSizeQuestion : "";
  // Whatever the caller's client sent before the door started (a telnet window
  // size among it) is read first, and what comes while the door waits after.
  bool reported = false;
  if (link.InputWaiting()) reported = TakeWaitingInput(link, decoder, &settled);
  // Terminals answer in order, so once the cursor report is in, an attributes
  // answer has come or never will.
  host::RealSystem system;
  if (!ask.empty())
    host::AskTerminal(link, system, decoder, ask, std::chrono::milliseconds(reported ? 0 : options.replyWaitMs),
                      [&](const ansi::TerminalReply& reply) { return TakeReply(reply, &settled); }, settled.typed);
  if (settled.source != kFromReport) TakeHints(link, options, drop, &settled);
  return settled;
}

}  // namespace door
