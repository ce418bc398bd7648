// The door's run: the command line and the drop file read, the folder checked,
// the caller reached and their terminal settled, the program run through the
// live host, and every step and ending reported to the sysop, never to the caller.
#include "platform/door/door.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "platform/ansi/colours.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/key_decoder.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/door/call_limits.h"
#include "platform/door/call_outcome.h"
#include "platform/door/call_slot.h"
#include "platform/door/door_platform.h"
#include "platform/door/drop_file.h"
#include "platform/door/link.h"
#include "platform/door/options.h"
#include "platform/door/reach_caller.h"
#include "platform/door/read_drop_file.h"
#include "platform/door/settle_terminal.h"
#include "platform/door/sysop_log.h"
#include "platform/door/sysop_text.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/files/standard_output.h"
#include "platform/host/ansi_keys.h"
#include "platform/host/ansi_screen.h"
#include "platform/host/live_host.h"
#include "platform/host/live_run.h"
#include "platform/host/real_system.h"
#include "platform/host/signals.h"

namespace door {

namespace {

// The caller's link, given back on a crash: a board runs other programs on the
// caller's terminal after the door, which a raw tty and non-blocking descriptors
// would break.
Link* CrashLink = nullptr;
void GiveLinkBackOnCrash() {
  if (CrashLink != nullptr) CrashLink->GiveBack();
}
// The link is the crash's to give back while it lives.
struct GivenBackOnCrash {
  explicit GivenBackOnCrash(Link& link) { CrashLink = &link; }
  ~GivenBackOnCrash() { CrashLink = nullptr; }
};

// A file in the folder as the sysop finds it.
std::string PathIn(const char* dir, const char* name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return FromUtf8(path + name);
}

// What the call tells the sysop's log as it happens.
struct CallReports {
  std::function<void()> fileInPlace;
  std::function<void(int columns, int rows, const char* source)> resized;
};

// The program on the emulated PC for the caller, from the first frame to the
// caller's terminal left sane; the call's ending.
CallOutcome RunCall(const Options& options, const DropFile& drop, emulated::Machine& pc, const files::RunFolder& folder,
                    Link& link, ansi::KeyDecoder& decoder, const Settled& settled, const CallReports& reports) {
  const ansi::TerminalProfile profile = ansi::AnsiBbsProfile(settled.palette);
  ansi::FrameRenderer renderer(profile);
  link.SetSize(settled.columns, settled.rows, reports.resized);
  CallLimitSettings settings =
      DoorCallLimits(std::chrono::seconds(drop.secondsLeft), std::chrono::seconds(options.idleNotice),
                     std::chrono::seconds(options.idleEnd), std::chrono::seconds(options.closingWait));
  settings.fileInPlace = reports.fileInPlace;
  CallLimits limits(std::move(settings));

  host::RealSystem system;
  host::AnsiScreen screen(renderer, link);
  host::AnsiKeys keys(decoder, link);
  host::LiveHost host(pc, screen, keys, system);
  host.SetLimits(limits);
  // Many callers share the folder: none replaces another's application, and
  // none reads another's (the folder's file mode).
  const int status = host::RunLive(host, settled.typed, folder, emulated::FilePlacement::kBesideEarlier);
  const int endingSignal = host::EndingSignal();
  const CallOutcome outcome =
      ConcludeCall(status, host.Ending(), endingSignal, emulated::WrittenFileName()[0] != 0);
  if (!link.Gone()) {
    // Sane for whatever comes next on the caller's screen: what is queued, then
    // colours reset, the cursor shown and on a fresh line. A caller who never
    // reads holds the door no longer than these ceilings.
    link.Drain(endingSignal != 0 ? 1000 : 3000);
    const std::string farewell = ansi::FarewellBytes(profile);
    link.Send(farewell.data(), farewell.size());
    // The program's own output (a run-time error's report) is the caller's, in
    // the terminal's line ends.
    std::string report;
    for (char c : host.StandardOutput()) report += c == '\n' ? std::string("\r\n") : std::string(1, c);
    link.Send(report.data(), report.size());
    link.Drain(2000);
  }
  link.GiveBack();
  return outcome;
}

}  // namespace

bool WantsDoor(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--door") == 0 || strcmp(argv[i], "--connect") == 0) return true;
  return false;
}

int RunDoor(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--help") == 0) return files::AnswerOnStandardOutput("morvisk", kUsage);
  PrepareProcess();
  SysopLog log;
  Options options;
  std::string fault;
  const bool read = ReadOptions(argc, argv, &options, &fault);
  std::string reason;
  if (options.logFile != nullptr && !log.AppendTo(options.logFile, &reason)) {
    log.Line("cannot open the log " + FromUtf8(options.logFile) + ": " + reason);
    return kStatusUnavailable;
  }
  if (!read) {
    log.Line(FromUtf8(fault));
    log.ToStandardErrorOnly(kUsage);
    return kStatusUsage;
  }
  std::string text;
  if (!ReadDropFile(options.dropFile, &text, &reason)) {
    log.Line("cannot read the drop file " + FromUtf8(options.dropFile) + ": " + reason);
    return kStatusUsage;
  }
  DropFile drop;
  if (!ParseDropFile(text, &drop, &fault)) {
    log.Line("the drop file " + FromUtf8(options.dropFile) + " is not usable: " + fault);
    return kStatusUsage;
  }
  log.SetCall(drop.node, drop.alias);

  // The folder before anything reaches the caller: a caller is never given a
  // form whose answers cannot be kept. A block's worth is more than any
  // application file. A file-size limit shows as a failed write from the
  // folder's opening on, not as a killed process.
  files::RunFolder folder;
  folder.SetFileMode(static_cast<unsigned>(options.fileMode));
  files::Error error = folder.Open(options.dir);
  if (error == 0) error = files::FolderRefusal(folder, 4096);
  if (error != 0) {
    log.Line("cannot write in the folder " + FromUtf8(options.dir) + ": " + files::ErrorText(error));
    return kStatusUnavailable;
  }
  CallerConnection caller;
  int status = 0;
  if (!ReachCaller(options, drop, &caller, &fault, &status)) {
    const std::string named = "the drop file " + FromUtf8(options.dropFile) + " is not usable: ";
    log.Line((status == kStatusUsage ? named : "") + fault);
    return status;
  }
  log.CallerOn(caller.input, caller.output);
  IgnoreBrokenPipes();
  emulated::Machine pc;
  if (!host::ArmLiveRun(pc, GiveLinkBackOnCrash)) {
    log.Line("cannot set up signal handling");
    return kStatusUnavailable;
  }
  IgnoreStopKey();

  Link link(caller.input, caller.output, caller.telnet);
  const GivenBackOnCrash givenBack(link);
  if (!link.TakeTerminal()) {
    log.Line(std::string("cannot set the modes of the caller's terminal: ") + strerror(errno));
    return kStatusUnavailable;
  }
  // A board full of calls says so to the caller, where a socket's own limit
  // would close the connection without a word.
  CallSlot slot;
  std::string slotFault;
  if (options.mostCalls > 0 &&
      !slot.Take(static_cast<int>(folder.Handle()), static_cast<int>(options.mostCalls), &slotFault)) {
    if (!slotFault.empty()) {
      log.Line("cannot count the calls in the folder " + FromUtf8(options.dir) + ": " + FromUtf8(slotFault));
      return kStatusUnavailable;
    }
    const std::string word = "\r\nAll of the form's places are taken. Please call again in a few minutes.\r\n";
    link.Send(word.data(), word.size());
    link.Drain(2000);
    log.Line("ended: the board is full (" + std::to_string(options.mostCalls) + " at once), no file, status " +
             std::to_string(kStatusTempFail));
    return kStatusTempFail;
  }
  ansi::KeyDecoder decoder(ansi::AnsiBbsProfile(false));
  const Settled settled = SettleTerminal(link, decoder, options, drop);
  log.Line("called: " + Quoted(drop.alias) + ", real name " + Quoted(drop.realName) + ", on " + caller.where + ", " +
           std::to_string(settled.columns) + "x" + std::to_string(settled.rows) + " (" + settled.source + ")" +
           (settled.palette ? ", palette settable" : "") + (drop.ansi ? "" : ", asked for ASCII (the form is ANSI)") +
           (ansi::FitsScreen(settled.columns, settled.rows) ? "" : ", too small for the form"));

  // The file's line the moment it is in place, with its true time: a door killed
  // during the closing effects still leaves it named.
  bool wroteLogged = false;
  const auto logWritten = [&] {
    const char* written = emulated::WrittenFileName();
    if (written[0] == 0 || wroteLogged) return;
    wroteLogged = true;
    log.Line("wrote " + PathIn(options.dir, written));
  };
  // A window that was too small, and what it became: a line each time it comes
  // to fit or stops fitting, not one for each step of a caller's drag.
  bool fits = ansi::FitsScreen(settled.columns, settled.rows);
  const auto logResized = [&](int columns, int rows, const char* source) {
    const bool nowFits = ansi::FitsScreen(columns, rows);
    if (fits == nowFits) return;
    fits = nowFits;
    log.Line("the window is now " + std::to_string(columns) + "x" + std::to_string(rows) + " (" + source + ")" +
             (nowFits ? ": the form fits" : ", too small for the form"));
  };
  const CallOutcome outcome = RunCall(options, drop, pc, folder, link, decoder, settled, {logWritten, logResized});
  logWritten();
  if (const emulated::FileFailure failure = emulated::LastFileFailure(); failure.name[0] != 0)
    log.Line("could not write " + PathIn(options.dir, failure.name) + ": " + FromUtf8(failure.reason));
  log.Line("ended: " + outcome.text + ", status " + std::to_string(outcome.status));
  return outcome.status;
}

}  // namespace door
