// morvisk.exe: the form in the Windows console.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "platform/console/console.h"
#include "platform/console/console_screen.h"
#include "platform/door/door.h"
#include "platform/files/run_folder.h"
#include "platform/files/standard_output.h"
#include "platform/host/live_host.h"
#include "platform/host/live_run.h"
#include "platform/host/real_system.h"

namespace {

const char kUsage[] =
    "usage: morvisk [--help | --version]\n"
    "       morvisk --door DOOR32.SYS [--dir DIR] ...   (a BBS door; morvisk --door --help)\n"
    "Applies to join Vesk: fill in the form; the answers go to XX-app.nfo in the\n"
    "current folder, XX being your abbreviation. Escape leaves the form.\n";

// The statuses of the Linux program: sysexits.h's EX_USAGE and EX_UNAVAILABLE,
// with which no run of the program ends, and the program's own after a Ctrl-Break.
constexpr int kUsageStatus = 64;
constexpr int kRefusedStatus = 69;
constexpr int kBreakStatus = 255;

int Refuse(const char* why) {
  fprintf(stderr, "morvisk: %s\n", why);
  return kRefusedStatus;
}

std::string CurrentFolder() {
  wchar_t wide[32768];
  const DWORD length = GetCurrentDirectoryW(32768, wide);
  char utf8[4 * 32768];
  const int bytes = length > 0 && length < 32768
                        ? WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), utf8, sizeof utf8, nullptr, nullptr)
                        : 0;
  return std::string(utf8, bytes > 0 ? static_cast<size_t>(bytes) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (door::WantsDoor(argc, argv)) return door::RunDoor(argc, argv);
  if (argc == 2 && strcmp(argv[1], "--help") == 0) return files::AnswerOnStandardOutput("morvisk", kUsage);
  if (argc == 2 && strcmp(argv[1], "--version") == 0)
    return files::AnswerOnStandardOutput("morvisk", "morvisk " MORVISK_VERSION "\n");
  if (argc > 1) {
    fprintf(stderr, "morvisk: unknown argument '%s'\n%s", argv[1], kUsage);
    return kUsageStatus;
  }
  files::RunFolder runFolder;
  if (runFolder.Open(".") != 0) return Refuse("cannot open the current folder");
  // Found only at the end, this would lose every answer: the applicant is told
  // before the form, in one line.
  const std::string folder = CurrentFolder();
  if (const files::Error error = files::FolderRefusal(runFolder)) {
    const std::string message = "cannot write the application file in " + folder + ": " + files::ErrorText(error);
    return Refuse(message.c_str());
  }
  // The control handler first, so that a closed window gives the console back
  // from the moment it is taken.
  emulated::Machine pc;
  if (!host::ArmLiveRun(pc, console::GiveConsoleBack) || !console::TakeConsole()) {
    console::GiveConsoleBack();
    return Refuse("the form needs a console window (morvisk-replay.exe runs it from a key script)");
  }
  console::ConsoleScreen screen;
  console::ConsoleKeys keys;
  host::RealSystem system;
  host::LiveHost host(pc, screen, keys, system);
  const int status = host::RunLive(host, {}, runFolder);
  console::GiveConsoleBack();
  if (const std::string written = emulated::WrittenFileName(); !written.empty())
    fprintf(stderr, "morvisk: wrote %s in %s\n", written.c_str(), folder.c_str());
  if (status == emulated::kStoppedWaiting) return 128 + 1;  // the window closed, as a hang-up ends it on Linux
  if (status == kBreakStatus) fputs("^C\n", stdout);
  fwrite(host.StandardOutput().data(), 1, host.StandardOutput().size(), stdout);
  return status;
}
