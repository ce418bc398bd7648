// morvisk: the program's entry point, which chooses its front end: the user's own
// terminal, or with --door a BBS caller's.
#include <stdio.h>
#include <string.h>
#include <sysexits.h>

#include "platform/ansi/key_decoder.h"
#include "platform/door/door.h"
#include "platform/files/standard_output.h"
#include "platform/terminal/run_on_terminal.h"

namespace {

const char kUsage[] =
    "usage: morvisk [--help | --version]\n"
    "       morvisk --door DROPFILE [--dir DIR] ...   (a BBS door; morvisk --door --help)\n"
    "Applies to join Vesk: fill in the form; the answers go to XX-app.nfo in the\n"
    "current folder, XX being your abbreviation. Escape leaves the form.\n"
    "ESCDELAY: milliseconds after which an Escape that nothing follows is the\n"
    "Escape key (%d unless set; raise it on a slow link where arrow keys end the form).\n"
    "The manual: man morvisk\n";

}  // namespace

int main(int argc, char** argv) {
  if (door::WantsDoor(argc, argv)) return door::RunDoor(argc, argv);
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    char usage[sizeof kUsage + 16];
    snprintf(usage, sizeof usage, kUsage, ansi::kDefaultEscapeTimeoutMs);
    return files::AnswerOnStandardOutput("morvisk", usage);
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0)
    return files::AnswerOnStandardOutput("morvisk", "morvisk " MORVISK_VERSION "\n");
  if (argc > 1) {
    // After a known option, what follows it is the one too many.
    const bool known = strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "--version") == 0;
    fprintf(stderr, "morvisk: unknown argument '%s'\n", argv[known ? 2 : 1]);
    fprintf(stderr, kUsage, ansi::kDefaultEscapeTimeoutMs);
    return EX_USAGE;
  }
  return terminal::RunOnTerminal();
}
