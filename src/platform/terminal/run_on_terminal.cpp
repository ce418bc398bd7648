// morvisk on the user's own terminal: the program on the emulated PC, shown live.
#include "platform/terminal/run_on_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sysexits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ansi/colours.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/key_decoder.h"
#include "platform/codepage/cp437.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/host/ansi_keys.h"
#include "platform/host/ansi_screen.h"
#include "platform/host/live_host.h"
#include "platform/host/live_run.h"
#include "platform/host/real_system.h"
#include "platform/host/signals.h"
#include "platform/terminal/features.h"
#include "platform/terminal/local_terminal.h"
#include "platform/terminal/locale.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"

namespace {

// The program's status after a Ctrl-Break. This front end's own status is
// sysexits.h's EX_UNAVAILABLE, with which no run of the program ends.
constexpr int kBreakStatus = 255;

int Refuse(const char* message) {
  fprintf(stderr, "morvisk: %s\n", message);
  return EX_UNAVAILABLE;
}

// The run folder as a path to show. A folder since deleted has none, but Linux
// still names it ("/home/x/forms (deleted)").
std::string FolderName() {
  char path[4096];
  if (getcwd(path, sizeof path) != nullptr) return path;
  const ssize_t length = readlink("/proc/self/cwd", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : "the current folder";
}

// Text from the file system as the terminal may be given it: a control
// character (C0, DEL, C1), a malformed character, or in a locale that is not
// UTF-8 anything outside ASCII, is '?', as ls shows such names.
std::string Printable(const std::string& text, bool utf8) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const long code = utf8 ? cp437::DecodeUtf8(text, &at) : static_cast<unsigned char>(text[at++]);
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    if (code < 0 || control || (!utf8 && code >= 0x80))
      shown += '?';
    else
      shown.append(text, start, at - start);
  }
  return shown;
}

}  // namespace

namespace terminal {

int RunOnTerminal() {
  if (!terminal::OnTerminal())
    return Refuse("standard input and output must be a terminal (morvisk-replay runs the program from a key script)");
  // Such a terminal would show the cursor addressing and colours as text.
  const char* term = getenv("TERM");
  if (term == nullptr || *term == 0)
    return Refuse("TERM is not set: the form needs a terminal that addresses the cursor");
  if (strcmp(term, "dumb") == 0)
    return Refuse("TERM=dumb cannot show the form: it needs a terminal that addresses the cursor");

  const bool utf8 = terminal::Utf8Locale();
  const terminal::TerminfoFacts terminfo = terminal::ReadTerminfo();
  const ansi::ColourMode mode = ansi::ChooseColourMode(getenv("COLORTERM"), getenv("TERM"), terminfo.colours);
  // Where the output is raw code page 437, so is the input.
  ansi::KeyDecoder decoder(ansi::XtermProfile(mode, utf8), ansi::EscapeTimeoutFromText(getenv("ESCDELAY")));
  for (const terminal::TerminfoKey& key : terminfo.keys) decoder.AddKeySequence(key.sequence, key.scanCode);

  files::RunFolder runFolder;
  if (runFolder.Open(".") != 0) return Refuse("cannot open the current folder");
  // Found only at the end, this would lose every answer: the applicant is told
  // before the form, in one line.
  const std::string folder = FolderName();
  if (const files::Error error = files::FolderRefusal(runFolder)) {
    const std::string message =
        "cannot write the application file in " + Printable(folder, utf8) + ": " + files::ErrorText(error);
    return Refuse(message.c_str());
  }
  // A terminal cannot be read, so the PC starts blank; the alternate screen keeps
  // the user's own screen meanwhile.
  emulated::Machine pc;
  if (!host::ArmLiveRun(pc, terminal::GiveTerminalBack)) return Refuse("cannot set up signal handling");
  const terminal::TerminalFeatures features = terminal::FeaturesOf(term, terminfo);
  if (!terminal::TakeTerminal(features)) {
    terminal::GiveTerminalBack();
    return Refuse("cannot set the terminal's modes");
  }
  terminal::LocalTerminal connection;
  host::RealSystem system;
  // With 16 colours, the terminal's own would flatten the PC's shades and its
  // fades: where the palette can be set, it shows the PC's.
  std::vector<emulated::Key> typed;
  const ansi::PaletteControl palette = mode == ansi::ColourMode::kStandard16 && features.palette
                                           ? terminal::TakePalette(connection, system, decoder, term, typed)
                                           : ansi::PaletteControl::kNone;
  ansi::FrameRenderer renderer(ansi::XtermProfile(mode, utf8, palette));

  host::AnsiScreen screen(renderer, connection);
  host::AnsiKeys keys(decoder, connection);
  host::LiveHost host(pc, screen, keys, system);
  const int status = host::RunLive(host, typed, runFolder);
  terminal::GiveTerminalBack();

  // The closing screen's instructions were up for half a second: the file's
  // place, at least, stays on the screen.
  if (const std::string written = emulated::WrittenFileName(); !written.empty())
    fprintf(stderr, "morvisk: wrote %s in %s\n", Printable(written, utf8).c_str(), Printable(folder, utf8).c_str());
  if (const int signal = host::EndingSignal()) return 128 + signal;
  if (status == kBreakStatus) fputs("^C\n", stdout);
  fwrite(host.StandardOutput().data(), 1, host.StandardOutput().size(), stdout);
  // The report gives DOS's code alone: which file, and the system's reason, as
  // the door's log says them.
  if (const emulated::FileFailure failure = emulated::LastFileFailure(); failure.name[0] != 0) {
    fflush(stdout);
    fprintf(stderr, "morvisk: could not write %s in %s: %s\n", Printable(failure.name, utf8).c_str(),
            Printable(folder, utf8).c_str(), Printable(failure.reason, utf8).c_str());
  }
  return status;
}

}  // namespace terminal
