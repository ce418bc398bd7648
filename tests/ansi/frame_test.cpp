// Every frame of a scripted run, fed to a terminal emulator (libvterm), must leave
// it showing exactly the emulated screen: each cell's glyph, colours and blink.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "effects/busy_screen.h"
#include "platform/ansi/colours.h"
#include "platform/ansi/frame_renderer.h"
#include "platform/codepage/cp437.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/replay/key_script.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/terminal_screen.h"
#include "support/test_pc.h"

namespace {

using test_support::PC;
using ansi::ColourMode;

// A terminal emulator of a given size that takes the renderer's bytes.
class Emulator : public test_support::TerminalScreen {
 public:
  Emulator(int columns, int rows, bool utf8) : TerminalScreen(columns, rows, utf8) {
    // The terminal as the program takes it: alternate screen, no automatic wrap,
    // bracketed paste, the cursor hidden.
    Write("\x1b[?1049h\x1b[?7l\x1b[?2004h\x1b[?25l");
  }
};

// What a cell must show for a byte of the emulated screen.
uint32_t ExpectedGlyph(uint8_t character, bool utf8) {
  if (character == 0 || character == 255) return ' ';
  if (utf8) return cp437::Glyph(character);
  return cp437::Glyph(static_cast<uint8_t>(ansi::GlyphBytes(character, false)[0]));
}

// Why a terminal colour is not the one the mode's rule gives for a text colour,
// or empty when it is.
std::string ColourFault(ColourMode mode, const VTermColor& have, uint8_t textColour, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&have) : VTERM_COLOR_IS_DEFAULT_FG(&have)) return "default colour";
  uint8_t rgb6[3];
  emulated::DisplayedColour(PC, textColour, rgb6);
  const uint8_t red = ansi::EightBit(rgb6[0]), green = ansi::EightBit(rgb6[1]),
                blue = ansi::EightBit(rgb6[2]);
  int want;
  switch (mode) {
    case ColourMode::kTrueColour:
      if (!VTERM_COLOR_IS_RGB(&have)) return "not RGB";
      if (have.rgb.red != red || have.rgb.green != green || have.rgb.blue != blue)
        return "RGB " + std::to_string(have.rgb.red) + "," + std::to_string(have.rgb.green) + "," +
               std::to_string(have.rgb.blue) + " for " + std::to_string(red) + "," + std::to_string(green) + "," +
               std::to_string(blue);
      return "";
    case ColourMode::kIndexed256:
      want = ansi::Nearest256(red, green, blue);
      break;
    case ColourMode::kStandard16:
    default:
      // libvterm's 16 colours are not the VGA's: compare the indices.
      want = ansi::NearestStandard(red, green, blue, background ? 8 : 16);
      break;
  }
  if (!VTERM_COLOR_IS_INDEXED(&have)) return "not indexed";
  if (have.indexed.idx != want)
    return "index " + std::to_string(have.indexed.idx) + " for " + std::to_string(want);
  return "";
}

struct Layout {
  int columns, rows;
  int left, top;  // where the PC's column 1, row 1 is
};

// The emulator shows PC: every visible cell as the PC has it, the rest blank, and
// the cursor at the PC's cursor exactly while waiting. Returns the first fault.
std::string CompareScreen(const Emulator& emulator, ColourMode mode, bool utf8, const Layout& layout, bool waiting) {
  const int visibleRows = layout.rows < emulated::kRows ? layout.rows : emulated::kRows;
  for (int row = 1; row <= layout.rows; ++row) {
    for (int column = 1; column <= layout.columns; ++column) {
      const VTermScreenCell cell = emulator.Cell(column, row);
      const uint32_t glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      const int pcColumn = column - layout.left + 1, pcRow = row - layout.top + 1;
      const std::string where = "terminal cell " + std::to_string(column) + "," + std::to_string(row) + ": ";
      if (pcColumn < 1 || pcColumn > emulated::kColumns || pcRow < 1 || pcRow > visibleRows) {
        if (glyph != ' ') return where + "outside the screen, not blank";
        continue;
      }
      const emulated::Cell& want = PC.cells[pcRow - 1][pcColumn - 1];
      if (glyph != ExpectedGlyph(want.character, utf8))
        return where + "glyph U+" + std::to_string(glyph) + " for byte " + std::to_string(want.character);
      std::string fault = ColourFault(mode, cell.fg, want.attribute & 15, false);
      if (fault.empty()) fault = ColourFault(mode, cell.bg, want.attribute >> 4 & 7, true);
      if (!fault.empty()) return where + "attribute " + std::to_string(want.attribute) + ": " + fault;
      if (cell.attrs.blink != (want.attribute >> 7)) return where + "blink";
      if (cell.attrs.bold || cell.attrs.reverse || cell.attrs.underline) return where + "stray attribute";
    }
  }
  const bool cursorOnScreen = PC.cursorRow <= visibleRows;
  if (emulator.CursorVisible() != (waiting && cursorOnScreen)) return "cursor visibility";
  if (waiting && cursorOnScreen) {
    int column, row;
    emulator.Cursor(&column, &row);
    if (column != layout.left + PC.cursorColumn - 1 || row != layout.top + PC.cursorRow - 1)
      return "cursor at " + std::to_string(column) + "," + std::to_string(row);
  }
  return "";
}

// Draws a frame at every pause and every key wait of a run (no coalescing, so
// every state the program passes through is checked), keys from a script.
class FrameCheckHost : public emulated::Host {
 public:
  FrameCheckHost(const replay::KeyScript& script, ColourMode mode, bool utf8, const Layout& layout)
      : script_(script), mode_(mode), utf8_(utf8), layout_(layout), renderer_(mode, utf8),
        emulator_(layout.columns, layout.rows, utf8) {
    renderer_.Resize(layout.columns, layout.rows);
  }

  void WaitForKey() override {
    Frame(true);
    if (next_ == script_.steps.size()) throw emulated::RunStopped{};
    for (const replay::ScriptKey& key : script_.steps[next_]) emulated::PushKey(key.key);
    ++next_;
  }
  void Pause(uint16_t) override { Frame(false); }
  void WriteStandardOutput(const char*, size_t) override {}

  void Frame(bool waiting) {
    std::string out;
    renderer_.Render(PC, waiting, false, out);
    ++frames_;
    bytes_ += out.size();
    if (!out.empty()) {
      EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u) << "frame " << frames_ << " not synchronized";
      EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l") << "frame " << frames_;
    }
    emulator_.Write(out);
    if (fault_.empty()) {
      fault_ = CompareScreen(emulator_, mode_, utf8_, layout_, waiting);
      if (!fault_.empty()) fault_ = "frame " + std::to_string(frames_) + ": " + fault_;
    }
  }

  const std::string& Fault() const { return fault_; }
  int Frames() const { return frames_; }
  size_t Bytes() const { return bytes_; }

 private:
  const replay::KeyScript& script_;
  size_t next_ = 0;
  ColourMode mode_;
  bool utf8_;
  Layout layout_;
  ansi::FrameRenderer renderer_;
  Emulator emulator_;
  std::string fault_;
  int frames_ = 0;
  size_t bytes_ = 0;
};

struct FrameCase {
  const char* name;
  ColourMode mode;
  bool utf8;
  Layout layout;
};

void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class FrameTest : public testing::TestWithParam<FrameCase> {};

// A complete run from a busy user's screen (every byte, blink, a palette of its
// own), through both screens, every fade step, the wipe and the restore.
TEST_P(FrameTest, EveryFrameShowsTheEmulatedScreen) {
  const FrameCase& c = GetParam();
  replay::KeyScript script;
  std::string error;
  ASSERT_TRUE(replay::ParseKeyScript(test_support::ExampleRun(), &script, &error)) << error;
  emulated::ResetMachine(test_support::PC);
  effects_test::LoadBusyScreen();
  FrameCheckHost host(script, c.mode, c.utf8, c.layout);
  host.Frame(false);  // the first frame: the PC as the run finds it
  test_support::ScratchDir dir;
  files::RunFolder runFolder;
  runFolder.Open(dir.path());
  const int status = emulated::RunProgramOnEmulatedPC(test_support::PC, host, runFolder);
  host.Frame(false);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.Fault(), "");
  EXPECT_GT(host.Frames(), 300);  // fades, wipe and restore each went frame by frame
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FrameTest,
    testing::Values(FrameCase{"truecolour", ColourMode::kTrueColour, true, {80, 25, 1, 1}},
                    FrameCase{"colours256_centred", ColourMode::kIndexed256, true, {100, 31, 11, 4}},
                    FrameCase{"colours16_24_rows", ColourMode::kStandard16, true, {80, 24, 1, 1}},
                    FrameCase{"cp437_truecolour", ColourMode::kTrueColour, false, {80, 25, 1, 1}},
                    FrameCase{"cp437_colours16_centred", ColourMode::kStandard16, false, {83, 27, 2, 2}}),
    [](const testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

// The code page 437 output is one byte a cell, and never a control code that a
// terminal would act on.
TEST(GlyphBytes, Cp437OutputIsOnePrintableByte) {
  for (int c = 0; c < 256; ++c) {
    const std::string bytes = ansi::GlyphBytes(static_cast<uint8_t>(c), false);
    ASSERT_EQ(bytes.size(), 1u) << c;
    const uint8_t b = static_cast<uint8_t>(bytes[0]);
    EXPECT_TRUE(b >= 32 && b != 127) << c;
    if (c >= 32 && c < 255 && c != 127) {
      EXPECT_EQ(b, c);
    }
  }
}

// A window too small gets the notice; large again, everything is drawn at once.
TEST(FrameResize, NoticeThenFullRedraw) {
  emulated::ResetMachine(test_support::PC);
  effects_test::LoadBusyScreen();
  ansi::FrameRenderer renderer(ColourMode::kTrueColour, true);
  renderer.Resize(100, 30);
  Emulator emulator(100, 30, true);
  std::string out;
  renderer.Render(PC, true, false, out);
  emulator.Write(out);
  ASSERT_EQ(CompareScreen(emulator, ColourMode::kTrueColour, true, {100, 30, 11, 3}, true), "");

  emulator.Resize(70, 20);
  renderer.Resize(70, 20);
  out.clear();
  renderer.Render(PC, true, false, out);
  emulator.Write(out);
  std::string all;
  for (int row = 1; row <= 20; ++row) all += emulator.RowText(row, 70) + "\n";
  EXPECT_NE(all.find("at least 80 x 24"), std::string::npos) << all;
  EXPECT_NE(all.find("70 x 20"), std::string::npos) << all;
  EXPECT_FALSE(emulator.CursorVisible());

  // The program goes on underneath; nothing more is sent while the window is small.
  PC.cells[0][0].character = 'Q';
  out.clear();
  renderer.Render(PC, true, false, out);
  EXPECT_EQ(out, "");

  emulator.Resize(80, 24);
  renderer.Resize(80, 24);
  out.clear();
  renderer.Render(PC, true, false, out);
  emulator.Write(out);
  EXPECT_EQ(CompareScreen(emulator, ColourMode::kTrueColour, true, {80, 24, 1, 1}, true), "");
}

// The colours are those of the machine drawn, not of the global PC: a frame of
// another machine (a copy from before a fade, say) shows that machine's DAC.
TEST(FrameColours, ComeFromTheMachineDrawn) {
  emulated::ResetMachine(test_support::PC);
  emulated::Machine other = PC;
  other.cells[0][0] = emulated::Cell{'x', 0x07};
  other.dac.entries[7][0] = 63;  // light grey made red: 255, 170, 170
  ansi::FrameRenderer renderer(ColourMode::kTrueColour, true);
  renderer.Resize(80, 25);
  std::string out;
  renderer.Render(other, false, false, out);
  EXPECT_NE(out.find("38;2;255;170;170"), std::string::npos) << out;
  EXPECT_EQ(out.find("38;2;170;170;170"), std::string::npos) << out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Colours only where they change, cursor moves only where the next cell is not
// the adjacent one, nothing at all when nothing changed.
TEST(FrameSize, SendsOnlyWhatChanged) {
  emulated::ResetMachine(test_support::PC);
  ansi::FrameRenderer renderer(ColourMode::kIndexed256, true);
  renderer.Resize(80, 25);
  std::string out;
  renderer.Render(PC, false, false, out);
  // A blank screen: one move a row (no wrap at the margin), one pen for all.
  EXPECT_EQ(Count(out, "H"), 25u);
  EXPECT_EQ(Count(out, "m"), 2u);  // the reset before the erase, and the pen

  out.clear();
  renderer.Render(PC, false, false, out);
  EXPECT_EQ(out, "");

  PC.cells[4][10] = emulated::Cell{'a', 0x07};
  PC.cells[4][11] = emulated::Cell{'b', 0x07};
  PC.cells[4][12] = emulated::Cell{'c', 0x1E};
  out.clear();
  renderer.Render(PC, false, false, out);
  EXPECT_EQ(out, "\x1b[?2026h\x1b[5;11Hab\x1b[38;5;227;48;5;19mc\x1b[?2026l");
}

}  // namespace
