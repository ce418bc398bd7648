// Reading the door's command line: every option checked, each fault named.
#include "platform/door/options.h"

#include <errno.h>
#include <stdlib.h>

namespace door {

const char kUsage[] =
    "usage: morvisk --door DROPFILE [--dir DIR] [--log FILE] [--connect PORT] [--negotiate]\n"
    "                [--columns N] [--rows N] [--idle-notice SECONDS] [--idle-end SECONDS]\n"
    "                [--reply-wait MS] [--closing-wait SECONDS] [--file-mode MODE]\n"
    "                [--most-calls N]\n"
    "Runs the form as a BBS door for the caller that DROPFILE (DOOR32.SYS or DOOR.SYS)\n"
    "describes: on its socket when DOOR32.SYS names one, on 127.0.0.1:PORT with\n"
    "--connect, else on standard input and output; --negotiate when no board stands\n"
    "between the caller's telnet client and the door. The application file lands in\n"
    "DIR (the current folder unless told), beside any earlier one, with MODE (0600,\n"
    "the board's account alone) less the umask; the closing screen, which says where\n"
    "to send it, stays until a key or --closing-wait seconds (60). --columns and\n"
    "--rows are the host's size hints (0: unknown); the terminal's cursor report,\n"
    "awaited up to --reply-wait (2000 ms), has the last word. No key for --idle-notice\n"
    "seconds (300) shows a notice; --idle-end more (60) ends the run with status 1.\n"
    "With --most-calls, a caller beyond N calls at once in DIR is told to call again\n"
    "later (status 75). Messages for the sysop go to standard error, unless it is the\n"
    "caller's, and to FILE with --log.\n";

namespace {

bool Number(const char* text, long lowest, long highest, long* value) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  errno = 0;
  const long number = strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || number < lowest || number > highest) return false;
  *value = number;
  return true;
}

}  // namespace

bool ReadOptions(int argc, char** argv, Options* options, std::string* fault) {
  fault->clear();
  const auto failed = [&](const std::string& text) {
    if (fault->empty()) *fault = text;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // An option's value; nullptr (and the fault) when there is none.
    const auto text = [&]() -> const char* {
      if (value == nullptr) {
        failed(name + " needs a value");
        return nullptr;
      }
      ++i;
      return value;
    };
    const auto number = [&](long lowest, long highest, long fallback) {
      long result = fallback;
      const char* given = text();
      if (given != nullptr && !Number(given, lowest, highest, &result)) {
        failed(name + " needs a number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
               ", not '" + given + "'");
        result = fallback;
      }
      return result;
    };
    if (name == "--door") {
      if (const char* given = text()) options->dropFile = given;
    } else if (name == "--dir") {
      if (const char* given = text()) options->dir = given;
    } else if (name == "--log") {
      if (const char* given = text()) options->logFile = given;
    } else if (name == "--connect") {
      options->port = static_cast<int>(number(1, 65535, 0));
    } else if (name == "--negotiate") {
      options->negotiate = true;
    } else if (name == "--columns") {
      options->columns = static_cast<int>(number(0, 999, 0));
    } else if (name == "--rows") {
      options->rows = static_cast<int>(number(0, 999, 0));
    } else if (name == "--idle-notice") {
      options->idleNotice = number(1, 24 * 3600, options->idleNotice);
    } else if (name == "--idle-end") {
      options->idleEnd = number(1, 24 * 3600, options->idleEnd);
    } else if (name == "--closing-wait") {
      options->closingWait = number(0, 3600, options->closingWait);
    } else if (name == "--file-mode") {
      const char* given = text();
      char* end = nullptr;
      const long mode = given != nullptr ? strtol(given, &end, 8) : 0;
      // The owner reads and writes it; nobody runs it.
      if (given != nullptr && (*given == 0 || *end != 0 || mode < 0600 || mode > 0666 || (mode & 0111) != 0))
        failed(name + " needs a mode from 0600 to 0666 without execute bits, not '" + given + "'");
      else if (given != nullptr)
        options->fileMode = mode;
    } else if (name == "--most-calls") {
      options->mostCalls = number(0, 9999, options->mostCalls);
    } else if (name == "--reply-wait") {
      options->replyWaitMs = number(0, 60000, options->replyWaitMs);
    } else {
      failed((name.rfind("--", 0) == 0 ? "unknown option '" : "unknown argument '") + name + "'");
    }
  }
  if (options->dropFile == nullptr) failed("--door DROPFILE is missing");
  return fault->empty();
}

}  // namespace door
