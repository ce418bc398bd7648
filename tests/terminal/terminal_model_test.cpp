// morvisk on a pseudo-terminal whose other side is a model of the user's terminal
// (libvterm, with a palette and every private mode kept): on each kind of
// terminal, on every way out, the terminal must be left as it started (each mode,
// the pen, the cursor, the palette; the modes stty shows) with a clean screen and
// the cursor at column 1 of a fresh line. With 16 colours, a terminal that
// answers the palette query shows the PC's own colours and fades by its palette;
// one that does not keeps its palette untouched.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ansi/colours.h"
#include "platform/emulated/machine.h"
#include "support/pty_session.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/terminal_screen.h"
#include "support/waits.h"

namespace {

using test_support::kWaitCeiling;
using test_support::PtySession;
using test_support::TerminalScreen;
using Palette = TerminalScreen::Palette;

constexpr int kColumns = 100, kRows = 30;
constexpr int kLeft = (kColumns - 80) / 2 + 1, kTop = (kRows - 25) / 2 + 1;  // the PC's column 1, row 1

// How the cells of the form must show on a kind of terminal.
enum class Colours {
  kOwnPalette,  // the terminal's palette set to the PC's: each cell shows the PC's colour
  kNearest16,   // the terminal's own 16: each cell the nearest of the VGA's 16, by index
  kTrueColour,  // each cell the PC's colour itself
};

struct TerminalKind {
  const char* name;
  std::vector<std::string> environment;
  Palette palette;
  Colours colours;
  bool alternateScreenAndPaste = true;  // its entry has them: they are sent
};

// Named in the test's listing, rather than shown as the struct's raw bytes.
void PrintTo(const TerminalKind& kind, std::ostream* out) { *out << kind.name; }

const TerminalKind kKinds[] = {
    // xterm as Debian sets it up: TERM=xterm, whose entry lists 8 colours.
    {"xterm", {"TERM=xterm", "LANG=C.UTF-8"}, Palette::kXterm, Colours::kOwnPalette},
    // A 16-colour terminal that ignores OSC 4 but answers ESC [ c.
    {"no_palette", {"TERM=xterm", "LANG=C.UTF-8"}, Palette::kSilent, Colours::kNearest16},
    // The Linux console: no alternate screen, ESC ] P for the palette.
    {"linux_console", {"TERM=linux", "LANG=C.UTF-8"}, Palette::kLinux, Colours::kOwnPalette, false},
    // A VT100's entry has no alternate screen, bracketed paste or palette: none
    // is sent, and the palette is not asked for, though this model would answer.
    {"vt100", {"TERM=vt100", "LANG=C.UTF-8"}, Palette::kXterm, Colours::kNearest16, false},
    // True colour: the palette is neither asked for nor set.
    {"truecolour", {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"}, Palette::kXterm,
     Colours::kTrueColour},
};

enum class Way { kComplete, kEscapeInText, kEscapeInYesNo, kCtrlC, kTerm, kHangUp, kCrash, kStop, kStrayContinue };

const struct {
  Way way;
  const char* name;
} kWays[] = {{Way::kComplete, "complete"},     {Way::kEscapeInText, "escape_in_text"},
             {Way::kEscapeInYesNo, "escape_in_yes_no"}, {Way::kCtrlC, "ctrl_c"},
             {Way::kTerm, "sigterm"},          {Way::kHangUp, "sighup"},
             {Way::kCrash, "sigsegv"},         {Way::kStop, "ctrl_z_then_escape"},
             {Way::kStrayContinue, "stray_sigcont_then_escape"}};

// The keys of the example up to its first yes/no field.
const std::string kUpToYesNo = test_support::ExampleRun().substr(0, test_support::ExampleRun().find("nny"));

// Why the model does not show the PC's screen (as morvisk-replay leaves it) in
// the colours the kind of terminal gives, with the cursor where it waits; empty
// when it does.
std::string ScreenFault(const TerminalScreen& screen, const test_support::Dump& pc, Colours colours) {
  emulated::Machine machine{};
  for (int entry = 0; entry < 64; ++entry)
    for (int c = 0; c < 3; ++c) machine.dac.entries[entry][c] = pc.palette[entry][c];
  const uint8_t map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int colour = 0; colour < 16; ++colour) machine.attributeMap[colour] = map[colour];
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const VTermScreenCell cell = screen.Cell(kLeft + column - 1, kTop + row - 1);
      const uint8_t attribute = pc.Attr(column, row);
      for (const bool background : {false, true}) {
        const uint8_t textColour = background ? attribute >> 4 & 7 : attribute & 15;
        uint8_t rgb6[3], want[3], shown[3];
        emulated::DisplayedColour(machine, textColour, rgb6);
        for (int c = 0; c < 3; ++c) want[c] = ansi::EightBit(rgb6[c]);
        const VTermColor& colour = background ? cell.bg : cell.fg;
        bool right;
        if (colours == Colours::kNearest16) {
          right = VTERM_COLOR_IS_INDEXED(&colour) &&
                  colour.indexed.idx == ansi::ColourCode(ansi::ColourMode::kStandard16, rgb6, background);
        } else {
          screen.Shown(colour, background, shown);
          right = shown[0] == want[0] && shown[1] == want[1] && shown[2] == want[2];
        }
        // A blank's foreground cannot be seen.
        if (!right && !(cell.chars[0] == ' ' && !background))
          return "cell " + std::to_string(column) + "," + std::to_string(row) + (background ? " background" : " foreground");
      }
    }
  int column, row;
  screen.Cursor(&column, &row);
  if (!screen.CursorVisible() || column != kLeft + pc.cursorColumn - 1 || row != kTop + pc.cursorRow - 1)
    return "the cursor not where the program waits";
  return "";
}

// The terminal as it started: every mode, the pen, the cursor shown, the
// palette; the screen blank but for lines (from row 1), and the cursor at column
// 1 of the row below them.
std::string GivenBackFault(const TerminalScreen& screen, const std::vector<std::string>& lines) {
  std::string fault = screen.NotAsAtStart();
  for (int row = 1; row <= kRows; ++row) {
    const std::string text = screen.RowText(row, kColumns);
    const std::string want = row <= static_cast<int>(lines.size()) ? lines[row - 1] : "";
    if (text != want + std::string(kColumns - want.size(), ' ')) fault += "row " + std::to_string(row) + " shows '" + text + "'; ";
  }
  int column, row;
  screen.Cursor(&column, &row);
  if (column != 1 || row != static_cast<int>(lines.size()) + 1)
    fault += "the cursor at " + std::to_string(column) + "," + std::to_string(row) + "; ";
  return fault;
}

class TerminalModel : public testing::TestWithParam<std::tuple<TerminalKind, int>> {
 protected:
  void SetUp() override {
    const TerminalKind& kind = std::get<0>(GetParam());
    test_support::PtyOptions options;
    options.environment = kind.environment;
    options.columns = kColumns;
    options.rows = kRows;
    options.palette = kind.palette;
    session_ = std::make_unique<PtySession>(MORVISK_TERMINAL, folder_.path(), options);
    ASSERT_TRUE(session_->started());
  }

  // The program waits for a key after script, its screen as morvisk-replay's.
  void WaitForKeyWait(const std::string& script) {
    test_support::ScratchDir replayFolder;
    const test_support::ReplayResult replay = test_support::RunReplay(script, replayFolder);
    ASSERT_TRUE(replay.dumped);
    std::string fault;
    EXPECT_TRUE(session_->WaitForScreen("the form after '" + script + "'", [&](const TerminalScreen& screen) {
      fault = ScreenFault(screen, replay.dump, std::get<0>(GetParam()).colours);
      return fault.empty();
    })) << fault;
  }

  void ExpectGivenBack(const std::vector<std::string>& lines) {
    EXPECT_EQ(session_->Stty(), session_->sttyBefore());
    ASSERT_TRUE(session_->Drain());
    session_->LookAtScreen([&](const TerminalScreen& screen) { EXPECT_EQ(GivenBackFault(screen, lines), ""); });
  }

  int PaletteChanges() {
    int changes = 0;
    session_->LookAtScreen([&](const TerminalScreen& screen) { changes = screen.PaletteChanges(); });
    return changes;
  }

  test_support::ScratchDir folder_;
  std::unique_ptr<PtySession> session_;
};

TEST_P(TerminalModel, LeavesTheTerminalAsItStarted) {
  const TerminalKind& kind = std::get<0>(GetParam());
  const Way way = kWays[std::get<1>(GetParam())].way;
  WaitForKeyWait("");
  const bool ownPalette = kind.colours == Colours::kOwnPalette;
  if (ownPalette) {
    EXPECT_GT(PaletteChanges(), 20) << "the opening fade-in not by the palette";
  }
  std::vector<std::string> lines;
  int status = -1;
  switch (way) {
    case Way::kComplete:
      session_->Type(test_support::ExampleTyped());
      status = 0;
      lines = {"morvisk: wrote ab-app.nfo in " + folder_.path()};
      break;
    case Way::kEscapeInText:
      session_->Type("Sam");
      WaitForKeyWait("Sam");
      session_->Type("\x1b");
      status = 1;
      break;
    case Way::kEscapeInYesNo:
      session_->Type(test_support::AsTyped(kUpToYesNo));
      WaitForKeyWait(kUpToYesNo);
      session_->Type("\x1b");
      status = 0;
      break;
    case Way::kCtrlC:
      session_->Type("Sam\x03");
      status = 255;
      lines = {"^C"};
      break;
    case Way::kTerm:
      kill(session_->job(), SIGTERM);
      status = 128 + SIGTERM;
      break;
    case Way::kHangUp:
      kill(session_->job(), SIGHUP);
      status = 128 + SIGHUP;
      break;
    case Way::kCrash:
      kill(session_->job(), SIGSEGV);
      status = 128 + SIGSEGV;
      break;
    case Way::kStop: {
      kill(session_->job(), SIGTSTP);
      char event = 0;
      ASSERT_TRUE(session_->NextEvent(&event, kWaitCeiling));
      ASSERT_EQ(event, 'S');
      ExpectGivenBack({});  // while stopped, the terminal is the user's
      const int changes = PaletteChanges();
      kill(session_->job(), SIGCONT);
      WaitForKeyWait("");  // drawn anew, the palette set again
      if (ownPalette) {
        EXPECT_GT(PaletteChanges(), changes);
      }
      session_->Type("\x1b");
      status = 1;
      break;
    }
    case Way::kStrayContinue:
      kill(session_->job(), SIGCONT);
      session_->Type("Sam");
      WaitForKeyWait("Sam");
      session_->Type("\x1b");
      status = 1;
      break;
  }
  EXPECT_EQ(session_->WaitForEnd(kWaitCeiling), status);
  ExpectGivenBack(lines);
  if (way == Way::kComplete) {
    EXPECT_EQ(test_support::ReadFile(folder_.File("ab-app.nfo")), test_support::ExampleFile());
    // Four fades of 64 steps, coalesced to a frame interval: at least as many
    // palette changes as frames of the fades.
    if (ownPalette) {
      EXPECT_GT(PaletteChanges(), 60);
    }
  }
  const std::string output = session_->Output();
  for (const char* mode : {"\x1b[?1049h", "\x1b[?2004h", "\x1b[?1049l", "\x1b[?2004l"})
    EXPECT_EQ(output.find(mode) != std::string::npos, kind.alternateScreenAndPaste) << "ESC" << (mode + 1);
  // A terminal that would answer but keeps its own colours was never asked.
  if (kind.colours == Colours::kNearest16 && kind.palette != Palette::kSilent) {
    EXPECT_EQ(output.find("\x1b]4;"), std::string::npos) << "the palette asked for";
  }
  if (kind.colours == Colours::kNearest16) {
    EXPECT_EQ(output.find("\x1b]104"), std::string::npos) << "the palette reset where it was never set";
    EXPECT_EQ(output.find(";rgb:"), std::string::npos) << "the palette set where the terminal did not answer";
  }
  if (kind.colours == Colours::kTrueColour) {
    EXPECT_EQ(output.find("\x1b]"), std::string::npos) << "a palette query";
  }
}

INSTANTIATE_TEST_SUITE_P(KindsAndWaysOut, TerminalModel,
                         testing::Combine(testing::ValuesIn(kKinds), testing::Range(0, int(std::size(kWays)))),
                         [](const testing::TestParamInfo<std::tuple<TerminalKind, int>>& each) {
                           return std::string(std::get<0>(each.param).name) + "_" + kWays[std::get<1>(each.param)].name;
                         });

}  // namespace
