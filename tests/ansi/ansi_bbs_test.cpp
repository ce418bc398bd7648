// The ANSI-BBS profile against a model of a caller's terminal that wraps at once
// (SyncTERM's CTerm and fTelnet): every frame of a run shows the emulated screen
// cell for cell and colour for colour, nothing ever scrolls, and the end leaves the
// terminal sane; the end matches morvisk-replay after the same keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ansi/feed_in_pieces.h"
#include "ansi/scripted_frames.h"
#include "effects/busy_screen.h"
#include "platform/ansi/colours.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/ansi/key_decoder.h"
#include "platform/ansi/terminal_profile.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/replay/key_script.h"
#include "support/ansi_bbs_screen.h"
#include "support/ansi_bbs_terminal.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/test_pc.h"

namespace {

using test_support::PC;
using test_support::AnsiBbsTerminal;
using Style = AnsiBbsTerminal::Style;

using test_support::Compare;
using test_support::FromDump;
using test_support::FromPc;
using test_support::Trouble;

struct Caller {
  const char* name;
  Style style;
  int rows;
  bool palette;  // the terminal says it can set its palette
};

void PrintTo(const Caller& c, std::ostream* out) { *out << c.name; }

const Caller kCallers[] = {
    {"syncterm_80x24", Style::kCterm, 24, true},
    {"syncterm_80x25", Style::kCterm, 25, true},
    {"syncterm_text_mode_80x24", Style::kCterm, 24, false},
    {"ftelnet_80x24", Style::kFtelnet, 24, false},
    {"ftelnet_80x25", Style::kFtelnet, 25, false},
};

std::string CallerName(const testing::TestParamInfo<Caller>& param) { return param.param.name; }

// The profile's frames drawn on the model, each one checked.
class ModelCaller {
 public:
  explicit ModelCaller(const Caller& caller)
      : profile_(ansi::AnsiBbsProfile(caller.palette)), renderer_(profile_),
        model_(caller.style, 80, caller.rows, caller.palette) {
    renderer_.Resize(80, caller.rows);
  }

  void Frame(bool waiting) {
    std::string out;
    renderer_.Render(PC, waiting, false, out);
    ++frames_;
    model_.Write(out);
    if (!fault_.empty()) return;
    fault_ = Trouble(model_);
    if (fault_.empty()) fault_ = Compare(model_, FromPc(), profile_.palette != ansi::PaletteControl::kNone);
    if (fault_.empty() && waiting && model_.rows() < 25) {
      // The 25th row is not shown: it must hold nothing of the form (the wipe
      // slides rows through it, which then leave the screen a row earlier).
      for (int column = 0; column < 80 && fault_.empty(); ++column)
        if (PC.cells[24][column].character != ' ') fault_ = "the PC's row 25 is not blank";
    }
    if (fault_.empty() && model_.CursorVisible() != waiting) fault_ = "cursor visibility";
    if (fault_.empty() && waiting &&
        (model_.CursorColumn() != PC.cursorColumn || model_.CursorRow() != PC.cursorRow))
      fault_ = "cursor at " + std::to_string(model_.CursorColumn()) + "," + std::to_string(model_.CursorRow());
    if (!fault_.empty()) fault_ = "frame " + std::to_string(frames_) + ": " + fault_;
  }

  void Farewell() { model_.Write(ansi::FarewellBytes(profile_)); }

  const std::string& Fault() const { return fault_; }
  int Frames() const { return frames_; }
  const AnsiBbsTerminal& Model() const { return model_; }
  const ansi::TerminalProfile& Profile() const { return profile_; }

 private:
  ansi::TerminalProfile profile_;
  ansi::FrameRenderer renderer_;
  AnsiBbsTerminal model_;
  std::string fault_;
  int frames_ = 0;
};

class AnsiBbsRun : public testing::TestWithParam<Caller> {};

// The example run, and the same keys cut short so the run stops at a field with
// the form on the screen; each against morvisk-replay after the same keys.
TEST_P(AnsiBbsRun, EveryFrameShowsThePcAndTheEndMatchesTheReplay) {
  const Caller& caller = GetParam();
  const std::string full = test_support::ExampleRun();
  const std::string scripts[] = {full, full.substr(0, full.find("nny")) + "nny" + "as"};
  for (const std::string& keys : scripts) {
    SCOPED_TRACE(keys);
    replay::KeyScript script;
    std::string error;
    ASSERT_TRUE(replay::ParseKeyScript(keys, &script, &error)) << error;
    emulated::ResetMachine(test_support::PC);
    ModelCaller host(caller);
    terminal_test::ScriptedFrames frames(script, [&](bool waiting) { host.Frame(waiting); });
    host.Frame(false);
    test_support::ScratchDir dir;
    files::RunFolder runFolder;
    runFolder.Open(dir.path());
    const int status = emulated::RunProgramOnEmulatedPC(test_support::PC, frames, runFolder);
    host.Frame(false);
    EXPECT_EQ(host.Fault(), "");
    EXPECT_GT(host.Frames(), 150);  // the fades (and the wipe and restore) went frame by frame

    test_support::ScratchDir replayDir;
    const test_support::ReplayResult replay = test_support::RunReplay(keys, replayDir);
    ASSERT_TRUE(replay.dumped);
    EXPECT_EQ(status, keys == full ? 0 : emulated::kStoppedWaiting);
    EXPECT_EQ(replay.status, keys == full ? 0 : 124);
    EXPECT_EQ(Compare(host.Model(), FromDump(replay.dump), host.Profile().palette != ansi::PaletteControl::kNone), "");

    host.Farewell();
    const AnsiBbsTerminal& model = host.Model();
    EXPECT_EQ(Trouble(model), "");
    EXPECT_TRUE(model.PaletteIsDefault());
    EXPECT_TRUE(model.CursorVisible());
    EXPECT_TRUE(model.Wrapping());
    EXPECT_FALSE(model.Bold() || model.Blinking());
    EXPECT_EQ(model.CursorColumn(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Callers, AnsiBbsRun, testing::ValuesIn(kCallers), CallerName);

class AnsiBbsFrame : public testing::TestWithParam<Caller> {};

// A screen of every byte, blink and colour, and a palette of its own, then the
// bottom-right cell and its neighbour changed alone: drawn in place, never a
// scroll, never a byte such a terminal would misread.
TEST_P(AnsiBbsFrame, BusyScreenAndTheBottomRightCell) {
  const Caller& caller = GetParam();
  const ansi::TerminalProfile profile = ansi::AnsiBbsProfile(caller.palette);
  emulated::ResetMachine(test_support::PC);
  effects_test::LoadBusyScreen();
  ansi::FrameRenderer renderer(profile);
  renderer.Resize(80, caller.rows);
  AnsiBbsTerminal model(caller.style, 80, caller.rows, caller.palette);
  const emulated::Cell corners[][2] = {
      {{'x', 0x1E}, {'y', 0x8C}}, {{'z', 0x1E}, {'y', 0x8C}}, {{'z', 0x4F}, {'w', 0x07}}};
  for (int step = 0; step <= 3; ++step) {
    SCOPED_TRACE(step);
    if (step > 0) {
      PC.cells[caller.rows - 1][78] = corners[step - 1][0];
      PC.cells[caller.rows - 1][79] = corners[step - 1][1];
    }
    std::string out;
    renderer.Render(PC, false, false, out);
    if (step > 0) {
      EXPECT_LT(out.size(), 80u) << "only the two cells are drawn";
    }
    model.Write(out);
    ASSERT_EQ(Trouble(model), "");
    ASSERT_EQ(Compare(model, FromPc(), caller.palette), "");
  }
}

// Frames of random changes: cells anywhere (the last row and column often), any
// byte and attribute, DAC entries of the text colours, the cursor shown or not.
TEST_P(AnsiBbsFrame, RandomChangesAreDrawnInPlace) {
  const Caller& caller = GetParam();
  emulated::ResetMachine(test_support::PC);
  ansi::FrameRenderer renderer(ansi::AnsiBbsProfile(caller.palette));
  renderer.Resize(80, caller.rows);
  AnsiBbsTerminal model(caller.style, 80, caller.rows, caller.palette);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int frame = 0; frame < 300; ++frame) {
    SCOPED_TRACE(frame);
    for (uint32_t change = next(40); change > 0; --change) {
      const int row = next(3) == 0 ? caller.rows - 1 : static_cast<int>(next(25));
      const int column = next(3) == 0 ? 78 + static_cast<int>(next(2)) : static_cast<int>(next(80));
      PC.cells[row][column] = emulated::Cell{static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256))};
    }
    if (next(4) == 0) {
      static const uint8_t kEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
      for (int component = 0; component < 3; ++component)
        PC.dac.entries[kEntries[next(16)]][component] = static_cast<uint8_t>(next(64));
    }
    const bool waiting = next(2) == 0;
    PC.cursorColumn = static_cast<uint8_t>(1 + next(80));
    PC.cursorRow = static_cast<uint8_t>(1 + next(static_cast<uint32_t>(caller.rows)));
    std::string out;
    renderer.Render(PC, waiting, false, out);
    model.Write(out);
    ASSERT_EQ(Trouble(model), "");
    ASSERT_EQ(Compare(model, FromPc(), caller.palette), "");
    ASSERT_EQ(model.CursorVisible(), waiting);
    if (waiting) {
      ASSERT_EQ(model.CursorColumn(), PC.cursorColumn);
      ASSERT_EQ(model.CursorRow(), PC.cursorRow);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Callers, AnsiBbsFrame, testing::ValuesIn(kCallers), CallerName);

// A caller too small for the form gets the notice, readable even when a fade had
// the palette black; made large enough, everything is drawn in the PC's colours.
TEST(AnsiBbsNotice, TooSmallThenLargeEnough) {
  emulated::ResetMachine(test_support::PC);
  effects_test::LoadBusyScreen();
  ansi::FrameRenderer renderer(ansi::AnsiBbsProfile(true));
  renderer.Resize(80, 25);
  AnsiBbsTerminal model(Style::kCterm, 80, 23, true);
  std::string out;
  renderer.Render(PC, true, false, out);
  memset(PC.dac.entries, 0, 64 * 3);  // the middle of a fade-out
  renderer.Render(PC, true, false, out);
  renderer.Resize(80, 23);
  renderer.Render(PC, true, false, out);
  model.Write(out);
  EXPECT_EQ(Trouble(model), "");
  EXPECT_TRUE(model.PaletteIsDefault());
  EXPECT_FALSE(model.CursorVisible());
  std::string text;
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(model.At(column, row).character);
  EXPECT_NE(text.find("at least 80 x 24"), std::string::npos);
  EXPECT_NE(text.find("80 x 23"), std::string::npos);

  AnsiBbsTerminal larger(Style::kCterm, 80, 24, true);
  larger.Write(out);
  renderer.Resize(80, 24);
  out.clear();
  renderer.Render(PC, true, false, out);
  larger.Write(out);
  EXPECT_EQ(Trouble(larger), "");
  EXPECT_EQ(Compare(larger, FromPc(), true), "");
}

// On a caller narrower than the notice's lines, its words wrap within the width
// (a terminal that wraps at once would scroll at a full line): all of them shown,
// in order, nothing scrolled.
TEST(AnsiBbsNotice, WrapsWithinTheCallersWidth) {
  const struct {
    int columns, rows;
  } kSizes[] = {{40, 24}, {20, 12}, {79, 30}, {12, 20}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    emulated::ResetMachine(test_support::PC);
    ansi::FrameRenderer renderer(ansi::AnsiBbsProfile(false));
    renderer.Resize(size.columns, size.rows);
    std::string out;
    renderer.Render(PC, true, false, out);
    AnsiBbsTerminal model(Style::kCterm, size.columns, size.rows, false);
    model.Write(out);
    EXPECT_EQ(Trouble(model), "");
    // The rows' words, one space between each.
    std::string words;
    for (int row = 1; row <= size.rows; ++row)
      for (int column = 1; column <= size.columns; ++column) {
        const char c = static_cast<char>(model.At(column, row).character);
        const bool blank = c == ' ' || c == 0;
        if (!blank) words += c;
        if ((blank || column == size.columns) && !words.empty() && words.back() != ' ') words += ' ';
      }
    EXPECT_EQ(words, "morvisk needs a window of at least 80 x 24: this window is " + std::to_string(size.columns) +
                         " x " + std::to_string(size.rows) + ". Please make it larger; the program goes on meanwhile. ");
  }
}

// The model itself: the faults it exists to catch.
TEST(AnsiBbsModel, WrapsAtOnceAndScrollsAtTheBottomRight) {
  struct Case {
    const char* name;
    Style style;
    int rows;
    std::string bytes;
    int scrolls;
    int column, row;
  };
  const Case cases[] = {
      {"cterm_last_cell_scrolls", Style::kCterm, 25, "\x1b[25;80HX", 1, 1, 25},
      {"cterm_24_rows", Style::kCterm, 24, "\x1b[24;80HX", 1, 1, 24},
      {"cterm_last_column_wraps_at_once", Style::kCterm, 25, "\x1b[3;80HX", 0, 1, 4},
      {"cterm_wrap_off", Style::kCterm, 25, "\x1b[?7l\x1b[25;80HXY", 0, 80, 25},
      {"ftelnet_wrap_cannot_be_turned_off", Style::kFtelnet, 25, "\x1b[?7l\x1b[25;80HX", 1, 1, 25},
      {"line_feed_at_the_bottom", Style::kFtelnet, 24, "\x1b[24;1H\n", 1, 1, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnsiBbsTerminal model(c.style, 80, c.rows);
    model.Write(c.bytes);
    EXPECT_EQ(model.Scrolls(), c.scrolls);
    EXPECT_EQ(model.CursorColumn(), c.column);
    EXPECT_EQ(model.CursorRow(), c.row);
  }
}

TEST(AnsiBbsModel, PaletteAndFaults) {
  AnsiBbsTerminal cterm(Style::kCterm, 80, 24);
  cterm.Write("\x1b]4;1;rgb:00/11/ff;12;rgb:8/8/8\x1b\\");
  uint8_t rgb[3];
  cterm.Colour(1, rgb);
  EXPECT_EQ(rgb[0] << 16 | rgb[1] << 8 | rgb[2], 0x0011ff);
  cterm.Colour(12, rgb);
  EXPECT_EQ(rgb[0] << 16 | rgb[1] << 8 | rgb[2], 0x888888);
  EXPECT_FALSE(cterm.PaletteIsDefault());
  cterm.Write("\x1b]104\x1b\\");
  EXPECT_TRUE(cterm.PaletteIsDefault());
  EXPECT_TRUE(cterm.Faults().empty());

  AnsiBbsTerminal ftelnet(Style::kFtelnet, 80, 24);
  ftelnet.Write("\x1b]4;1;rgb:00/11/ff\x1b\\");
  EXPECT_TRUE(ftelnet.PaletteIsDefault());

  for (const char* bad : {"\x1b[?1049h", "\x1b[?2026h", "\x1b[38;5;200m", "\x1b[92m", "\xff", "\t", "\x1b[22m"}) {
    AnsiBbsTerminal model(Style::kCterm, 80, 24);
    model.Write(bad);
    EXPECT_FALSE(model.Faults().empty()) << bad;
  }
}

// The door's queries, answered by the model as CTerm and fTelnet do, come out of
// the decoder as replies, keys around them untouched, however the bytes are split.
TEST(AnsiBbsReplies, ModelAnswersReachTheDoor) {
  AnsiBbsTerminal cterm(Style::kCterm, 80, 24), textMode(Style::kCterm, 80, 25, false),
      ftelnet(Style::kFtelnet, 80, 25);
  cterm.Write("\x1b[5;7H\x1b[6n\x1b[255n\x1b[c\x1b[<c");
  textMode.Write("\x1b[<c");
  ftelnet.Write("\x1b[6n\x1b[c\x1b[<c");
  const std::string stream = "a" + cterm.TakeAnswers() + "b" + textMode.TakeAnswers() + ftelnet.TakeAnswers() + "\r";
  for (size_t piece : {stream.size(), size_t{1}, size_t{3}}) {
    SCOPED_TRACE(piece);
    ansi::KeyDecoder decoder(ansi::AnsiBbsProfile(true));
    const std::vector<emulated::Key> keys = ansi_test::FeedInPieces(decoder, stream, piece);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].character, 'a');
    EXPECT_EQ(keys[1].character, 'b');
    EXPECT_EQ(keys[2].character, 13);
    using Kind = ansi::TerminalReply::Kind;
    ansi::TerminalReply reply;
    ASSERT_TRUE(decoder.TakeReply(&reply));
    EXPECT_TRUE(reply.kind == Kind::kCursorPosition && reply.row == 5 && reply.column == 7);
    ASSERT_TRUE(decoder.TakeReply(&reply));
    EXPECT_TRUE(reply.kind == Kind::kCursorPosition && reply.row == 24 && reply.column == 80);
    ASSERT_TRUE(decoder.TakeReply(&reply));
    EXPECT_TRUE(reply.kind == Kind::kCtermVersion && reply.major == 1 && reply.minor == 332);
    ASSERT_TRUE(decoder.TakeReply(&reply));
    EXPECT_TRUE(reply.kind == Kind::kDeviceAttributes && reply.settablePalette);
    ASSERT_TRUE(decoder.TakeReply(&reply));
    EXPECT_TRUE(reply.kind == Kind::kDeviceAttributes && !reply.settablePalette);
    ASSERT_TRUE(decoder.TakeReply(&reply));
    EXPECT_TRUE(reply.kind == Kind::kCursorPosition && reply.row == 1 && reply.column == 1);
    EXPECT_FALSE(decoder.TakeReply(&reply));
  }
}

}  // namespace
