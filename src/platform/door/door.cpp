// The door's run: the drop file read, the caller reached, the terminal's size
// asked, the program run through the live host, and every ending reported to
// the sysop on standard error, never to the caller.
#include "platform/door/door.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ansi/colours.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/key_decoder.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/door/call_limits.h"
#include "platform/door/drop_file.h"
#include "platform/door/link.h"
#include "platform/emulated/machine.h"
#include "platform/host/connection.h"
#include "platform/host/live_host.h"
#include "platform/host/posix_system.h"
#include "platform/host/signals.h"

namespace door {

namespace {

constexpr int kBadUsage = 64;
constexpr int kUnavailable = 69;
constexpr int kEscapeStatus = 1;  // what Escape in a text field gives: no file

const char kUsage[] =
    "usage: morvisk --door DROPFILE [--dir DIR] [--connect PORT] [--columns N] [--rows N]\n"
    "                [--idle-notice SECONDS] [--idle-end SECONDS] [--reply-wait MS]\n"
    "Runs the form as a BBS door for the caller that DROPFILE (DOOR32.SYS or DOOR.SYS)\n"
    "describes: on its socket when DOOR32.SYS names an open one, on 127.0.0.1:PORT\n"
    "with --connect, else on standard input and output. The application file lands in\n"
    "DIR (the current folder unless told). --columns and --rows are the host's size\n"
    "hints (0: unknown); the terminal's cursor report, awaited up to --reply-wait\n"
    "(2000 ms), has the last word. No key for --idle-notice seconds (300) shows a\n"
    "notice; --idle-end more (60) ends the run with status 1.\n"
    "Messages for the sysop go to standard error.\n";

struct Options {
  const char* dropFile = nullptr;
  const char* dir = ".";
  int port = 0;
  int columns = 0, rows = 0;
  long idleNotice = 300, idleEnd = 60;
  long replyWaitMs = 2000;
};

// Standard error is the caller's own connection: ENiGMA½ gives the door one
// pseudo-terminal for all three, and a host that closed standard error may have
// handed the socket over in its place. The sysop's lines must not reach the caller.
bool QuietLog = false;

bool SameFile(int a, int b) {
  struct stat first, second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino && first.st_rdev == second.st_rdev;
}

// One line for the sysop's log.
void Log(const char* format, ...) {
  if (QuietLog) return;
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  std::string text = std::string("morvisk door: ") + line + "\n";
  // Standard error may share the caller's non-blocking pseudo-terminal.
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t written = write(STDERR_FILENO, text.data() + at, text.size() - at);
    if (written > 0) {
      at += static_cast<size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      struct pollfd fd = {STDERR_FILENO, POLLOUT, 0};
      if (poll(&fd, 1, 1000) <= 0) return;
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

int Usage(const char* fault) {
  fprintf(stderr, "morvisk: %s\n%s", fault, kUsage);
  return kBadUsage;
}

bool Number(const char* text, long lowest, long highest, long* value) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  errno = 0;
  const long number = strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || number < lowest || number > highest) return false;
  *value = number;
  return true;
}

// False with the fault in *fault.
bool ReadOptions(int argc, char** argv, Options* options, std::string* fault) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long number = 0;
    auto numeric = [&](long lowest, long highest) {
      if (!Number(value, lowest, highest, &number)) {
        *fault = name + " needs a number from " + std::to_string(lowest) + " to " + std::to_string(highest);
        return false;
      }
      ++i;
      return true;
    };
    if (name == "--door" && value) {
      options->dropFile = value;
      ++i;
    } else if (name == "--dir" && value) {
      options->dir = value;
      ++i;
    } else if (name == "--connect") {
      if (!numeric(1, 65535)) return false;
      options->port = static_cast<int>(number);
    } else if (name == "--columns") {  // 0: the host does not know
      if (!numeric(0, 999)) return false;
      options->columns = static_cast<int>(number);
    } else if (name == "--rows") {
      if (!numeric(0, 999)) return false;
      options->rows = static_cast<int>(number);
    } else if (name == "--idle-notice") {
      if (!numeric(1, 24 * 3600)) return false;
      options->idleNotice = number;
    } else if (name == "--idle-end") {
      if (!numeric(1, 24 * 3600)) return false;
      options->idleEnd = number;
    } else if (name == "--reply-wait") {
      if (!numeric(0, 60000)) return false;
      options->replyWaitMs = number;
    } else {
      *fault = value || name.rfind("--", 0) != 0 ? "unknown argument '" + name + "'" : name + " needs a value";
      return false;
    }
  }
  if (options->dropFile == nullptr) {
    *fault = "--door DROPFILE is missing";
    return false;
  }
  return true;
}

bool ReadWholeFile(const char* path, std::string* text) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t length;
  while ((length = read(fd, buffer, sizeof buffer)) > 0) {
    text->append(buffer, static_cast<size_t>(length));
    if (text->size() > 1024 * 1024) break;  // the parser refuses anything this large
  }
  close(fd);
  return length >= 0;
}

// The drop file as named, else with its name in upper or in lower case: hosts on
// Unix write door32.sys or DOOR32.SYS, and a sysop's line may say either.
bool ReadDropFile(const std::string& path, std::string* text) {
  if (ReadWholeFile(path.c_str(), text)) return true;
  const int error = errno;
  const size_t name = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  for (const bool upper : {true, false}) {
    std::string other = path;
    for (size_t at = name; at < other.size(); ++at)
      other[at] = static_cast<char>(upper ? toupper(static_cast<unsigned char>(other[at]))
                                          : tolower(static_cast<unsigned char>(other[at])));
    text->clear();
    if (other != path && ReadWholeFile(other.c_str(), text)) return true;
  }
  errno = error;
  return false;
}

bool IsSocket(long handle) {
  struct stat info;
  return handle >= 0 && handle <= 65535 && fstat(static_cast<int>(handle), &info) == 0 && S_ISSOCK(info.st_mode);
}

int ConnectToPort(int port) {
  // Close-on-exec set apart, as SOCK_CLOEXEC is not everywhere; the door starts no
  // thread that could exec in between.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  struct sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

long long NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Settled {
  int columns = 80, rows = 24;
  const char* source = "assumed";
  bool palette = false;
  std::vector<emulated::Key> typed;  // keys the caller typed while the door asked
};

// Asks the terminal for its attributes and, with the cursor sent as far as it
// goes, for the cursor's place, which is the screen's size; waits for the answer
// no longer than replyWaitMs. Terminals answer in order, so once the cursor report
// is in, an attributes answer has come or never will. The answers come through
// the decoder that then reads the caller's keys.
Settled SettleTerminal(Link& link, ansi::KeyDecoder& decoder, const Options& options, const DropFile& drop) {
  Settled settled;
  int columns = 0, rows = 0;
  if (options.columns > 0 || options.rows > 0) {
    settled.columns = options.columns > 0 ? options.columns : 80;
    settled.rows = options.rows > 0 ? options.rows : 24;
    settled.source = "from the command line";
  } else if (drop.rows > 0) {
    settled.rows = drop.rows;
    settled.source = "from the drop file";
  } else if (link.SizeHint(&columns, &rows)) {
    settled.columns = columns;
    settled.rows = rows;
    settled.source = link.Telnet() ? "from telnet" : "from the pseudo-terminal";
  }
  if (options.replyWaitMs <= 0) return settled;
  const char kAsk[] = "\x1b[<c\x1b[255;255H\x1b[6n";
  if (!link.Send(kAsk, sizeof kAsk - 1)) return settled;
  const long long end = NowMs() + options.replyWaitMs;
  std::string data;
  bool reported = false;
  while (!reported && !link.Gone()) {
    const long long left = end - NowMs();
    if (left <= 0) break;
    struct pollfd fds[2] = {{link.InputFd(), POLLIN, 0}, {host::SignalWakeFd(), POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
    if (fds[1].revents & POLLIN) break;  // a signal: the host acts on it at once
    data.clear();
    if (!link.Read(data)) break;
    decoder.Feed(reinterpret_cast<const uint8_t*>(data.data()), data.size(), settled.typed);
    ansi::TerminalReply reply;
    while (decoder.TakeReply(&reply)) {
      if (reply.kind == ansi::TerminalReply::Kind::kDeviceAttributes) settled.palette = reply.settablePalette;
      if (reply.kind != ansi::TerminalReply::Kind::kCursorPosition) continue;
      reported = true;
      if (reply.row >= 2 && reply.column >= 2) {
        settled.columns = reply.column;
        settled.rows = reply.row;
        settled.source = "from the cursor report";
      }
    }
    link.Flush();
  }
  return settled;
}

const char* EndingText(int status, host::CallEnding ending, int signal) {
  if (signal == SIGHUP) return "the caller hung up";
  if (signal != 0) return "a signal ended it";
  switch (ending) {
    case host::CallEnding::kTimeUp:
      return "the caller's time was up";
    case host::CallEnding::kIdle:
      return "no key for too long";
    case host::CallEnding::kNone:
      break;
  }
  if (status == 0) return "completed";
  if (status == kEscapeStatus) return "the caller left with Escape";
  if (status == 255) return "Ctrl-Break";
  return "an error of the program";
}

}  // namespace

bool WantsDoor(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--door") == 0 || strcmp(argv[i], "--connect") == 0) return true;
  return false;
}

int RunDoor(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (strcmp(argv[i], "--help") == 0) {
      fputs(kUsage, stdout);
      return 0;
    }
  // A host may close every descriptor but the socket (Synchronet's socket doors):
  // the first files opened would then take 0 to 2, and a log line would land in one.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int null = open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  Options options;
  std::string fault;
  if (!ReadOptions(argc, argv, &options, &fault)) return Usage(fault.c_str());
  std::string text;
  if (!ReadDropFile(options.dropFile, &text))
    return Usage((std::string("cannot read the drop file ") + options.dropFile + ": " + strerror(errno)).c_str());
  DropFile drop;
  if (!ParseDropFile(text, &drop, &fault))
    return Usage((std::string("the drop file ") + options.dropFile + " is not usable: " + fault).c_str());

  const int dirFd = open(options.dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    Log("cannot open the folder %s: %s", options.dir, strerror(errno));
    return kUnavailable;
  }
  // The caller's end is the one way a hang-up shows on a socket; SIGPIPE would kill first.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  if (!host::InstallSignalHandlers()) {
    Log("cannot set up signal handling");
    return kUnavailable;
  }
  // A door has no shell to stop it for.
  signal(SIGTSTP, SIG_IGN);

  int input = STDIN_FILENO, output = STDOUT_FILENO;
  bool telnet = false;
  std::string where = "standard input and output";
  if (options.port > 0) {
    input = output = ConnectToPort(options.port);
    if (input < 0) {
      Log("cannot connect to 127.0.0.1:%d: %s", options.port, strerror(errno));
      return kUnavailable;
    }
    telnet = true;
    where = "127.0.0.1:" + std::to_string(options.port);
  } else if (drop.commType == 2 && IsSocket(drop.handle)) {
    input = output = static_cast<int>(drop.handle);
    telnet = true;
    where = "socket " + std::to_string(drop.handle);
  } else {
    if (drop.commType == 2 && drop.handle >= 0)
      where += " (handle " + std::to_string(drop.handle) + " is no open socket)";
    // A socket on standard input (inetd, socat) carries the client's telnet.
    telnet = IsSocket(STDIN_FILENO);
    if (telnet) where += ", a socket";
  }

  QuietLog = SameFile(STDERR_FILENO, input) || SameFile(STDERR_FILENO, output);
  Link link(input, output, telnet);
  if (!link.TakeTerminal()) {
    Log("cannot set the modes of the caller's terminal: %s", strerror(errno));
    return kUnavailable;
  }
  ansi::KeyDecoder decoder(ansi::AnsiBbsProfile(false));
  const Settled settled = SettleTerminal(link, decoder, options, drop);
  Log("node %ld, %s (%s) on %s, %dx%d (%s)%s%s", drop.node, drop.alias.c_str(), drop.realName.c_str(),
      where.c_str(), settled.columns, settled.rows, settled.source, settled.palette ? ", palette settable" : "",
      drop.ansi ? "" : ", asked for ASCII (the form is ANSI)");

  const ansi::TerminalProfile profile = ansi::AnsiBbsProfile(settled.palette);
  ansi::FrameRenderer renderer(profile);
  link.SetSize(settled.columns, settled.rows);
  CallLimitSettings settings;
  // No time left at all ends the call at its first key wait or pause, with the notice.
  settings.timeLimited = true;
  settings.timeLeft = std::chrono::seconds(drop.secondsLeft);
  settings.idleNotice = std::chrono::seconds(options.idleNotice);
  settings.idleEnd = std::chrono::seconds(options.idleEnd);
  settings.timeNotice = "Your time on the board is up: the form closes without saving.";
  settings.idleText = "No key for a while: type something, or the form closes without saving.";
  settings.idleEndNotice = "No key for too long: the form closes without saving.";
  CallLimits limits(settings);

  emulated::ResetMachine();
  host::PosixSystem system;
  host::LiveHost host(renderer, decoder, link, system);
  host.SetLimits(limits);
  int status;
  try {
    host.Start();
    host.TypeAhead(settled.typed);
    status = emulated::RunProgramOnEmulatedPC(host, dirFd);
  } catch (const emulated::RunStopped&) {
    status = emulated::kStoppedWaiting;
  }
  close(dirFd);

  const int endingSignal = host::EndingSignal();
  const host::CallEnding ending = host.Ending();
  if (endingSignal != 0)
    status = 128 + endingSignal;
  else if (ending != host::CallEnding::kNone)
    status = kEscapeStatus;
  if (!link.Gone()) {
    // Sane for whatever comes next on the caller's screen: what is queued, then
    // colours reset, the cursor shown and on a fresh line.
    link.Drain(endingSignal != 0 ? 1000 : 30000);
    const std::string farewell = ansi::FarewellBytes(profile);
    link.Send(farewell.data(), farewell.size());
    // The program's own output (a run-time error's report) is the caller's, in
    // the terminal's line ends.
    std::string report;
    for (char c : host.StandardOutput()) report += c == '\n' ? std::string("\r\n") : std::string(1, c);
    link.Send(report.data(), report.size());
    link.Drain(5000);
  }
  link.GiveBack();
  if (const char* written = emulated::WrittenFileName(); written[0] != 0) Log("wrote %s", written);
  // A caller gone during the run ended it as SIGHUP; gone only after it, the run's
  // status stands.
  Log("ended: %s, status %d", EndingText(status, ending, endingSignal), status);
  return status;
}

}  // namespace door
