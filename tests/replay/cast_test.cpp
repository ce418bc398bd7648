// morvisk-replay --cast: a recording that asciinema reads, stamped by the virtual
// clock, whose frames, played through asciinema into a terminal emulator, end on
// the screen that --dump gives.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ansi/frame_policy.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/codepage/cp437.h"
#include "platform/emulated/machine.h"
#include "platform/replay/cast.h"
#include "platform/replay/dump.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/terminal_screen.h"
#include "support/test_pc.h"
#include "support/waits.h"

using namespace test_support;

namespace {

// What Python's own JSON reader (asciinema's) finds in a recording: the header's
// version, width and height, the events, whether each is [time, "o", text], whether
// the times never go back, and the last time in milliseconds.
const char kReadCast[] = R"(
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
lines = text.split("\n")
header = json.loads(lines[0])
events = [json.loads(line) for line in lines[1:-1]]
times = [event[0] for event in events]
print(header["version"], header["width"], header["height"], len(events),
      int(lines[-1] == "" and all(len(e) == 3 and e[1] == "o" and isinstance(e[2], str) for e in events)),
      int(all(a <= b for a, b in zip(times, times[1:]))), round(times[-1] * 1000) if times else -1)
)";

struct CastFacts {
  int version = 0, width = 0, height = 0, events = 0, wellFormed = 0, ordered = 0;
  long lastMilliseconds = -1;
};

CastFacts ReadCast(const std::string& path) {
  CastFacts facts;
  const std::string command = "python3 -c '" + std::string(kReadCast) + "' " + path;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return facts;
  char line[256] = "";
  if (fgets(line, sizeof line, pipe) != nullptr)
    std::sscanf(line, "%d %d %d %d %d %d %ld", &facts.version, &facts.width, &facts.height, &facts.events,
                &facts.wellFormed, &facts.ordered, &facts.lastMilliseconds);
  EXPECT_EQ(pclose(pipe), 0) << "the recording is not JSON lines";
  return facts;
}

// What a program writes to an 80 x 25 terminal of its own (asciinema wants one),
// until it ends.
std::string RunOnTerminal(const std::vector<std::string>& args, int* status) {
  struct winsize size = {};
  size.ws_col = emulated::kColumns;
  size.ws_row = emulated::kRows;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (child < 0) return "";
  std::string output;
  {
    OutputReader reader(master);
    EXPECT_TRUE(WaitFor(args[0] + " " + args[1] + " to end", [&] { return reader.Ended(); }));
    output = reader.Text();
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  close(master);
  return output;
}

bool SameColour(const VTermColor& a, const VTermColor& b) {
  if (VTERM_COLOR_IS_RGB(&a) != VTERM_COLOR_IS_RGB(&b)) return false;
  if (VTERM_COLOR_IS_RGB(&a)) return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
  return VTERM_COLOR_IS_INDEXED(&a) == VTERM_COLOR_IS_INDEXED(&b) &&
         (!VTERM_COLOR_IS_INDEXED(&a) || a.indexed.idx == b.indexed.idx);
}

// The first cell where the played recording differs from the dump: its glyphs
// against the dump's bytes, its colours and blink against one whole frame of the
// dumped PC, and the cursor at the dump's.
std::string CompareWithDump(const TerminalScreen& played, const Dump& dump, const std::string& dumpText) {
  std::string error;
  emulated::ResetMachine(test_support::PC);
  if (!replay::LoadScreen(dumpText, test_support::PC, &error)) return "dump: " + error;
  ansi::FrameRenderer renderer(ansi::XtermProfile(ansi::ColourMode::kTrueColour, true));
  renderer.Resize(emulated::kColumns, emulated::kRows);
  std::string frame = "\x1b[?7l";
  renderer.Render(test_support::PC, true, false, frame);
  TerminalScreen expected(emulated::kColumns, emulated::kRows);
  expected.Write(frame);
  for (int row = 1; row <= emulated::kRows; ++row) {
    for (int column = 1; column <= emulated::kColumns; ++column) {
      const VTermScreenCell have = played.Cell(column, row), want = expected.Cell(column, row);
      const uint8_t byte = dump.Char(column, row);
      const uint32_t glyph = byte == 0 || byte == 255 ? ' ' : cp437::Glyph(byte);
      const std::string where = "cell " + std::to_string(column) + "," + std::to_string(row) + ": ";
      if ((have.chars[0] == 0 ? ' ' : have.chars[0]) != glyph) return where + "glyph";
      if (!SameColour(have.fg, want.fg) || !SameColour(have.bg, want.bg)) return where + "colour";
      if (have.attrs.blink != want.attrs.blink) return where + "blink";
    }
  }
  int column, row;
  played.Cursor(&column, &row);
  if (column != dump.cursorColumn || row != dump.cursorRow)
    return "cursor at " + std::to_string(column) + "," + std::to_string(row);
  if (!played.CursorVisible()) return "cursor hidden";
  return "";
}

TEST(Cast, AsciinemaPlaysTheRunToTheDumpedScreenOnTheVirtualClock) {
  const struct {
    const char* name;
    std::string script;
    int status;
  } cases[] = {
      {"complete run, with every fade and the restore", ExampleRun(), 0},
      {"stopped at a key wait", "Sample<Enter>17<Enter>ab", 124},
      {"Escape in a text field", "Sample<Enter><Esc>", 1},
      {"Ctrl-Break", "Sam<Break>", 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir, work;
    const std::string cast = work.File("run.cast"), dumpPath = work.File("run.dump");
    ReplayOptions options;
    options.dump = false;
    options.extraArgs = {"--cast", cast, "--dump", dumpPath};
    const ReplayResult result = RunReplay(c.script, dir, options);
    ASSERT_EQ(result.status, c.status) << result.standardError;
    Dump dump;
    const std::string dumpText = ReadFile(dumpPath);
    ASSERT_TRUE(ParseDump(dumpText, &dump));

    const CastFacts facts = ReadCast(cast);
    EXPECT_EQ(facts.version, 2);
    EXPECT_EQ(facts.width, 80);
    EXPECT_EQ(facts.height, 25);
    EXPECT_GT(facts.events, 1);
    EXPECT_TRUE(facts.wellFormed);
    EXPECT_TRUE(facts.ordered);
    EXPECT_LE(dump.milliseconds - facts.lastMilliseconds, ansi::kFrameIntervalMs);
    EXPECT_GE(dump.milliseconds, facts.lastMilliseconds);

    // cat prints every frame at once; play at twenty times the speed keeps the
    // timing but not the test waiting.
    if (std::system("command -v asciinema >/dev/null") != 0) GTEST_SKIP() << "needs asciinema, not found";
    for (const std::vector<std::string>& player :
         {std::vector<std::string>{"asciinema", "cat", cast}, {"asciinema", "play", "-s", "20", cast}}) {
      SCOPED_TRACE(player[1]);
      int status = -1;
      const std::string shown = RunOnTerminal(player, &status);
      EXPECT_EQ(status, 0) << shown;
      TerminalScreen screen(emulated::kColumns, emulated::kRows);
      screen.Write(shown);
      EXPECT_EQ(CompareWithDump(screen, dump, dumpText), "");
    }
  }
}

TEST(Cast, TextBecomesAJsonStringOfTheSameCharacters) {
  const struct {
    std::string bytes, json;
  } cases[] = {
      {"", "\"\""},
      {"\x1b[0m", "\"\\u001b[0m\""},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
      {std::string("\x00\x07\n\x1f\x7f", 5), "\"\\u0000\\u0007\\u000a\\u001f\\u007f\""},
      {"\xe2\x96\x93 \xc3\xa5", "\"\xe2\x96\x93 \xc3\xa5\""},  // UTF-8 as it is
  };
  for (const auto& c : cases) EXPECT_EQ(replay::JsonString(c.bytes), c.json);
}

}  // namespace
