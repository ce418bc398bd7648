// morvisk on a pseudo-terminal under signals: window-size storms while a fade runs,
// a stop and a continue during a wipe, Ctrl-C during a fade, SIGTERM while a key
// sequence is half decoded. Each time the terminal's modes must come back as they
// were (stty -g the same) and the run must go on correctly or end with its status.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/pty_session.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/terminal_screen.h"
#include "support/waits.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;
using test_support::kWaitCeiling;

// The terminal's size, and where the PC's 80 x 25 screen is centred in it.
constexpr int kColumns = 100, kRows = 30;
constexpr int kLeft = (kColumns - 80) / 2, kTop = (kRows - 25) / 2;

// The terminal program as a shell's job, with the terminal's size above.
class Session : public test_support::PtySession {
 public:
  explicit Session(const std::string& folder, const test_support::PtyOptions& options = {})
      : PtySession(MORVISK_TERMINAL, folder, options) {}
};

// The program has waited for a key since it last took the terminal: only a key
// wait shows the cursor. Keys typed before, during the opening wipe and fades,
// go into the PC's key buffer, which holds 15.
bool WaitsForAKey(const std::string& output) {
  const size_t taken = output.rfind("\x1b[?1049h");
  return taken != std::string::npos && output.find("\x1b[?25h", taken) != std::string::npos;
}

// The alternate screen was left after it was last entered, and every mode is as
// the terminal started; once the job has ended, all it wrote is read first.
void ExpectTerminalGivenBack(Session& session) {
  EXPECT_EQ(session.Stty(), session.sttyBefore());
  ASSERT_TRUE(session.Drain());
  session.LookAtScreen([](const test_support::TerminalScreen& screen) { EXPECT_EQ(screen.NotAsAtStart(), ""); });
  const std::string output = session.Output();
  const size_t entered = output.rfind("\x1b[?1049h"), left = output.rfind("\x1b[?1049l");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  EXPECT_GT(left, entered);
}

// The program has given the terminal back after it last took it.
bool GivenBack(const std::string& output) {
  const size_t taken = output.rfind("\x1b[?1049h");
  return taken != std::string::npos && output.find("\x1b[?1049l", taken) != std::string::npos;
}

// The foreground colour a cell shows, as one number.
uint32_t Foreground(const test_support::TerminalScreen& screen, int column, int row) {
  VTermColor colour = screen.Cell(column, row).fg;
  if (!VTERM_COLOR_IS_RGB(&colour)) return 0xFF000000u | colour.indexed.idx;
  return uint32_t{colour.rgb.red} << 16 | uint32_t{colour.rgb.green} << 8 | colour.rgb.blue;
}

class TerminalSignals : public ::testing::Test {
 protected:
  test_support::ScratchDir folder_;
};

// Resize and SIGWINCH all through the opening wipe and fades, until the first
// field waits for a key; then answer the form and storm on through the closing
// fades and wipe until the terminal is given back. The run completes with the
// example's file.
TEST_F(TerminalSignals, WindowSizeStormsWhileFadesRun) {
  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  const Clock::time_point until = Clock::now() + kWaitCeiling;
  for (int i = 0; !WaitsForAKey(session.Output()) && Clock::now() < until; ++i) {
    session.Resize(i % 2 ? kColumns : 84, i % 3 ? kRows : 26);
    kill(session.job(), SIGWINCH);
    std::this_thread::sleep_for(1ms);  // a storm, not a busy loop
  }
  // The first field is drawn at the size the storm left; the program goes on at any size.
  ASSERT_TRUE(session.WaitForOutput(WaitsForAKey, kWaitCeiling)) << "the program never waits for a key";
  session.Type(test_support::ExampleTyped());
  while (!GivenBack(session.Output()) && Clock::now() < until) {
    kill(session.job(), SIGWINCH);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(session.WaitForEnd(kWaitCeiling), 0);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(test_support::ReadFile(folder_.File("ab-app.nfo")), test_support::ExampleFile());
}

// Ctrl-Z in the first wipe, which starts as the program takes the terminal:
// while stopped, the terminal is the user's; continued, the run goes on, keeps
// what is typed, and completes.
TEST_F(TerminalSignals, StopAndContinueDuringAWipe) {
  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForOutput([](const std::string& output) { return output.find("\x1b[?1049h") != std::string::npos; },
                                    kWaitCeiling))
      << "the program never takes the terminal";
  kill(session.job(), SIGTSTP);
  char event = 0;
  ASSERT_TRUE(session.NextEvent(&event, kWaitCeiling));
  ASSERT_EQ(event, 'S');
  EXPECT_EQ(session.Stty(), session.sttyBefore()) << "the terminal is not given back while stopped";
  // Stopped for a while, as a user leaves a job stopped: the gap is the point.
  std::this_thread::sleep_for(300ms);
  kill(session.job(), SIGCONT);
  ASSERT_TRUE(session.NextEvent(&event, kWaitCeiling));
  EXPECT_EQ(event, 'C');
  // The wipe goes on for a while yet: keys typed now go into the PC's buffer, as
  // many as it holds, and a stray SIGCONT, with no stop before it, must not lose
  // them. The gap gives the program time to read them first; read or not, none
  // may be lost.
  const std::string keys = test_support::ExampleTyped();
  const size_t typedAhead = 13;  // the first three answers: the key buffer holds 15
  session.Type(keys.substr(0, typedAhead));
  std::this_thread::sleep_for(100ms);
  kill(session.job(), SIGCONT);
  // Then the rest, once those are used up.
  EXPECT_TRUE(session.WaitForOutput(WaitsForAKey, kWaitCeiling)) << "the program never waits for a key";
  session.Type(keys.substr(typedAhead));
  EXPECT_EQ(session.WaitForEnd(kWaitCeiling), 0);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(test_support::ReadFile(folder_.File("ab-app.nfo")), test_support::ExampleFile());
}

// The last key starts the closing fade-out at once; Ctrl-C comes inside it. A
// break is acted on at the next console write, so the run ends with 255 and ^C.
TEST_F(TerminalSignals, CtrlCDuringAFade) {
  // Where the cursor waits at the last field, as the emulated PC puts it.
  std::string script = test_support::ExampleRun();
  script.pop_back();
  test_support::ScratchDir replayFolder;
  const test_support::ReplayResult replay = test_support::RunReplay(script, replayFolder);
  ASSERT_TRUE(replay.dumped);
  ASSERT_EQ(replay.dump.end, "waiting");
  const int lastColumn = replay.dump.cursorColumn + kLeft, lastRow = replay.dump.cursorRow + kTop;

  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  std::string keys = test_support::ExampleTyped();
  const char last = keys.back();
  keys.pop_back();
  ASSERT_TRUE(session.WaitForOutput(WaitsForAKey, kWaitCeiling)) << "the program never waits for a key";
  session.Type(keys);
  uint32_t labelColour = 0;
  int labelColumn = 0, labelRow = 0;
  ASSERT_TRUE(session.WaitForScreen("every field but the last answered", [&](const test_support::TerminalScreen& screen) {
    int column = 0, row = 0;
    screen.Cursor(&column, &row);
    labelRow = screen.RowWith("Handle:[Sample");
    if (!screen.CursorVisible() || column != lastColumn || row != lastRow || labelRow == 0) return false;
    labelColumn = static_cast<int>(screen.RowText(labelRow, kColumns).find("Handle:[")) + 1;
    labelColour = Foreground(screen, labelColumn, labelRow);
    return true;
  }));
  session.Type(std::string(1, last));
  ASSERT_TRUE(session.WaitForScreen("the closing fade-out", [&](const test_support::TerminalScreen& screen) {
    return Foreground(screen, labelColumn, labelRow) != labelColour;
  }));
  kill(session.job(), SIGINT);
  EXPECT_EQ(session.WaitForEnd(kWaitCeiling), 255);
  ExpectTerminalGivenBack(session);
  const std::string output = session.Output();
  EXPECT_NE(output.find("^C", output.rfind("\x1b[?1049l")), std::string::npos) << "no ^C after the terminal is back";
}

// Ctrl-C while the program asks a 16-colour terminal for its palette, which lasts
// a second on a terminal that answers nothing: the break is the run's, which ends
// at once with 255 and ^C instead of showing the form.
TEST_F(TerminalSignals, CtrlCWhileThePaletteIsAsked) {
  test_support::PtyOptions silent;
  silent.environment = {"TERM=xterm", "LANG=C.UTF-8"};
  silent.answers = false;
  Session session(folder_.path(), silent);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForOutput([](const std::string& output) { return output.find("\x1b]4;0;?") != std::string::npos; },
                                    kWaitCeiling))
      << "the palette is never asked";
  kill(session.job(), SIGINT);
  EXPECT_EQ(session.WaitForEnd(kWaitCeiling), 255);
  ExpectTerminalGivenBack(session);
  const std::string output = session.Output();
  EXPECT_NE(output.find("^C", output.rfind("\x1b[?1049l")), std::string::npos) << "no ^C after the terminal is back";
  EXPECT_EQ(output.find("Handle:"), std::string::npos) << "the form came after the Ctrl-C";
}

// SIGTERM while the decoder holds half a cursor key: the run ends at once as the
// signal asks, the terminal back first.
TEST_F(TerminalSignals, TermWhileAKeyIsBeingDecoded) {
  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForOutput(WaitsForAKey, kWaitCeiling)) << "the program never waits for a key";
  session.Type("Sam\x1b[1;5");
  // Echoed, and nothing left in the terminal: the program has read the half key.
  ASSERT_TRUE(session.WaitForScreen("the echo with every byte read", [&](const test_support::TerminalScreen& screen) {
    return screen.RowWith("Handle:[Sam") != 0 && session.InputTaken();
  }));
  kill(session.job(), SIGTERM);
  EXPECT_EQ(session.WaitForEnd(kWaitCeiling), 128 + SIGTERM);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(test_support::FolderNames(folder_.path()), std::vector<std::string>{});
}

}  // namespace
