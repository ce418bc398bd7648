// The stored screens: the joint rules of the chunk table, the form's placeholders
// against the question table, the texts and blank rows of both screens, the logo's
// area and colours, and ShowScreen on the emulated PC.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/emulated/ansi_driver.h"
#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "run/questions.h"
#include "screens/phone_numbers.h"
#include "screens/screen_chunks.h"
#include "screens/screens.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using test_support::PC;

namespace {

struct Picture {
  emulated::Cell cells[25][80];
  uint8_t Char(int column, int row) const { return cells[row - 1][column - 1].character; }
  uint8_t Attr(int column, int row) const { return cells[row - 1][column - 1].attribute; }
  std::string Row(int row) const {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(Char(column, row));
    return text;
  }
  bool operator==(const Picture& other) const { return std::memcmp(cells, other.cells, sizeof cells) == 0; }
};

Picture TakePicture() {
  Picture picture;
  std::memcpy(picture.cells, PC.cells, sizeof picture.cells);
  return picture;
}

Picture FromDump(const test_support::Dump& dump) {
  Picture picture;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      picture.cells[row][column] = {dump.characters[row][column], dump.attributes[row][column]};
  return picture;
}

struct Screen {
  const char* name;
  uint16_t kind;
  ChunkRange chunks;
};
const Screen kScreens[] = {{"form", kFormScreen, kFormChunks}, {"closing", kClosingScreen, kClosingChunks}};

// Rows from 7 down as both screens must show them: the title, then texts at
// columns; every other cell blank.
class ExpectedRows {
 public:
  ExpectedRows() {
    for (std::string& row : rows_) row.assign(80, ' ');
    std::string title;
    for (const char* letter = "Morvisk"; *letter != 0; ++letter) title += std::string(title.empty() ? "" : "  ") + *letter;
    Put(31, 7, title);
  }
  void Put(int column, int row, const std::string& text) {
    ASSERT_LE(column - 1 + text.size(), 80u) << text;
    rows_[row].replace(column - 1, text.size(), text);
  }
  void ExpectIn(const Picture& picture) const {
    for (int row = 7; row <= 25; ++row) {
      EXPECT_EQ(picture.Row(row), rows_[row]) << "row " << row;
      for (int column = 1; column <= 80; ++column)
        if (picture.Attr(column, row) != 0x07) {
          ADD_FAILURE() << "column " << column << ", row " << row << " has attribute " << int(picture.Attr(column, row));
          return;
        }
    }
  }

 private:
  std::string rows_[26];
};

std::string Label(const Question& question) { return question.label ? question.label : ""; }

ExpectedRows FormRows() {
  ExpectedRows rows;
  for (const Question& q : QuestionTable)
    rows.Put(q.column - 1 - static_cast<int>(Label(q).size()), q.row, Label(q) + "[" + std::string(q.width, '.') + "]");
  rows.Put(42, 15, "What softwares can you mod(Rg, Obv/2..)");
  rows.Put(1, 20, "Major Board that you`re on:");
  rows.Put(63, 21, "Affils:");
  return rows;
}

ExpectedRows ClosingRows() {
  ExpectedRows rows;
  rows.Put(10, 9, "Now(If your applying as Astist/Coder/Modder) pack FIVE of your");
  rows.Put(7, 10, "best work together  with xx-app.nfo into a Zip-File and Upload it to");
  rows.Put(1, 11, std::string("    our WHQ, Brisel (") + kWorldHqPhone + ") or to the SHQ, Talvane (" + kSecondHqPhone + ")");
  rows.Put(21, 12, "or /dcc it to a Vesk member on IRC");
  return rows;
}

void ExpectPlaceholders(const Picture& form) {
  for (const Question& q : QuestionTable) {
    SCOPED_TRACE("answer " + std::to_string(q.answer));
    EXPECT_EQ(form.Char(q.column - 1, q.row), '[');
    for (int i = 0; i < q.width; ++i) EXPECT_EQ(form.Char(q.column + i, q.row), '.') << "dot " << i + 1;
    EXPECT_EQ(form.Char(q.column + q.width, q.row), ']');
    const std::string label = Label(q);
    if (!label.empty()) {
      const int start = q.column - 1 - static_cast<int>(label.size());
      EXPECT_EQ(form.Row(q.row).substr(start - 1, label.size()), label);
    }
  }
}

// Drawn: anything but a blank on black.
bool Drawn(const Picture& picture, int column, int row) {
  return !(picture.Char(column, row) == ' ' && (picture.Attr(column, row) & 0x70) == 0);
}

void ExpectLogo(const Picture& picture) {
  const std::set<uint8_t> characters = {' ', 176, 177, 178, 219, 220, 221, 222, 223};
  const std::set<uint8_t> colours = {0x0F, 0x7F, 0x07, 0x77, 0x7C, 0x0C, 0x70};
  struct Area {
    int firstRow, lastRow, firstColumn, lastColumn;
  };
  const Area areas[] = {{2, 2, 11, 71}, {3, 5, 10, 71}, {6, 6, 10, 70}};
  for (const Area& area : areas) {
    int first = 81, last = 0;
    for (int row = area.firstRow; row <= area.lastRow; ++row)
      for (int column = 1; column <= 80; ++column) {
        if (!Drawn(picture, column, row)) continue;
        first = std::min(first, column);
        last = std::max(last, column);
        EXPECT_TRUE(characters.count(picture.Char(column, row))) << "character at " << column << ", " << row;
        EXPECT_TRUE(colours.count(picture.Attr(column, row))) << "colour at " << column << ", " << row;
      }
    EXPECT_EQ(first, area.firstColumn) << "rows " << area.firstRow << "-" << area.lastRow;
    EXPECT_EQ(last, area.lastColumn) << "rows " << area.firstRow << "-" << area.lastRow;
  }
  // White shading on grey at the top, red shading on grey at the bottom.
  auto shades = [&](int row, uint8_t attribute) {
    int count = 0;
    for (int column = 1; column <= 80; ++column)
      count += picture.Char(column, row) >= 176 && picture.Char(column, row) <= 178 && picture.Attr(column, row) == attribute;
    return count;
  };
  EXPECT_GT(shades(2, 0x7F), 20);
  EXPECT_EQ(shades(2, 0x7C), 0);
  EXPECT_GT(shades(5, 0x7C), 20);
  EXPECT_EQ(shades(5, 0x7F), 0);
  for (int column = 1; column <= 80; ++column) EXPECT_FALSE(Drawn(picture, column, 1)) << "row 1, column " << column;
}

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulated::ResetMachine(test_support::PC);
    emulated::Attach(test_support::PC, host_);
    TextAttribute = 0x07;
  }
  static Picture Show(uint16_t kind) {
    ShowScreen(kind);
    return TakePicture();
  }
  static void Send(const uint8_t* bytes, size_t size) { WriteConsoleDevice(bytes, static_cast<uint8_t>(size)); }
  test_support::TestHost host_;
};

// One piece of a chunk: an escape sequence, or one character.
struct Piece {
  size_t offset, size;
  bool sequence;
  std::string parameters;
  char command;
};

std::vector<Piece> Pieces(const LongText& chunk, std::string* fault) {
  std::vector<Piece> pieces;
  for (size_t at = 0; at < chunk.length;) {
    if (chunk.chars[at] != 27) {
      pieces.push_back({at, 1, false, "", 0});
      ++at;
      continue;
    }
    size_t end = at + 1;
    if (end >= chunk.length || chunk.chars[end] != '[') {
      *fault = "ESC without [ at " + std::to_string(at);
      return pieces;
    }
    std::string parameters;
    for (++end; end < chunk.length && (std::isdigit(chunk.chars[end]) || chunk.chars[end] == ';'); ++end)
      parameters += static_cast<char>(chunk.chars[end]);
    if (end >= chunk.length) {
      *fault = "the chunk ends inside a sequence";
      return pieces;
    }
    pieces.push_back({at, end + 1 - at, true, parameters, static_cast<char>(chunk.chars[end])});
    at = end + 1;
  }
  return pieces;
}

// Why a sequence is not one that the stored screens may use, or "" when it is.
std::string SequenceFault(const Piece& piece) {
  const std::set<std::string> colourLists = {"0",     "1",     "0;1",   "31",    "37",    "40",     "47",
                                             "1;31",  "1;47",  "31;47", "30;47", "37;40", "1;31;47"};
  const std::string& p = piece.parameters;
  int row = 0, column = 0;
  char tail = 0;
  switch (piece.command) {
    case 'H':
      if (std::sscanf(p.c_str(), "%d;%d%c", &row, &column, &tail) == 2 && column == 1 && row >= 2 && row <= 22 &&
          p == std::to_string(row) + ";1")
        return "";
      break;
    case 'C':
      if (!p.empty() && p == std::to_string(std::atoi(p.c_str())) && std::atoi(p.c_str()) >= 1 && std::atoi(p.c_str()) <= 41)
        return "";
      break;
    case 'J':
      if (p == "2") return "";
      break;
    case 's':
    case 'u':
      if (p.empty()) return "";
      break;
    case 'm':
      if (colourLists.count(p)) return "";
      break;
  }
  return std::string("sequence ESC[") + p + piece.command;
}

bool AllowedCharacter(uint8_t byte) {
  return (byte >= 32 && byte <= 126) || (byte >= 176 && byte <= 178) || (byte >= 219 && byte <= 223);
}

bool StartsWith(const LongText& chunk, const std::string& prefix) {
  return chunk.length >= prefix.size() && std::memcmp(chunk.chars, prefix.data(), prefix.size()) == 0;
}

bool EndsWith(const LongText& chunk, const std::string& suffix) {
  return chunk.length >= suffix.size() &&
         std::memcmp(chunk.chars + chunk.length - suffix.size(), suffix.data(), suffix.size()) == 0;
}

TEST_F(ScreensTest, ChunksKeepTheJointRules) {
  for (const Screen& screen : kScreens) {
    emulated::ResetMachine(test_support::PC);
    ClearScreen();
    for (int n = screen.chunks.first; n <= screen.chunks.last; ++n) {
      SCOPED_TRACE(std::string(screen.name) + " screen, chunk " + std::to_string(n));
      const LongText& chunk = ScreenChunks[n - 1];
      const bool first = n == screen.chunks.first, last = n == screen.chunks.last;
      ASSERT_GT(chunk.length, 0);
      EXPECT_TRUE(StartsWith(chunk, first ? "\x1b[40m\x1b[2J" : "\x1b[u"));
      EXPECT_TRUE(EndsWith(chunk, last ? "\x1b[0m" : "\x1b[s"));

      std::string fault;
      const std::vector<Piece> pieces = Pieces(chunk, &fault);
      ASSERT_EQ(fault, "");
      // Feed the chunk piece by piece, watching for a character in column 80 that
      // nothing after it in the chunk moves away from.
      bool afterColumn80 = false;
      for (const Piece& piece : pieces) {
        if (piece.sequence) {
          EXPECT_EQ(SequenceFault(piece), "");
          if (piece.command == 'H' || piece.command == 'C' || piece.command == 'u') afterColumn80 = false;
        } else {
          EXPECT_TRUE(AllowedCharacter(chunk.chars[piece.offset])) << "byte " << int(chunk.chars[piece.offset]);
          afterColumn80 = CursorColumn() == 80;
        }
        Send(chunk.chars + piece.offset, piece.size);
      }
      const emulated::ConsoleDeviceState state = emulated::ReadConsoleDeviceState();
      EXPECT_FALSE(state.inSequence);
      if (!last) {
        // Drivers differ on when a character in column 80 wraps, so a save right
        // after one would differ too. The form's last row ends in column 80, and
        // after the last chunk only the cursor's row can differ.
        EXPECT_FALSE(afterColumn80) << "the chunk ends right after column 80";
        EXPECT_GE(state.savedRow, 2);
        EXPECT_LE(state.savedRow, 23);
        EXPECT_EQ(state.background, 0) << "the save is over a grey background";
      } else {
        EXPECT_EQ(state.attribute, 0x07);
      }
      EXPECT_LT(CursorRow(), 25) << "the line break would scroll";
      WriteConsoleDeviceLineBreak();
    }
  }
}

TEST_F(ScreensTest, FormRowsAfterAFullRowBeginByWrapping) {
  std::set<int> positioned;
  for (int n = kFormChunks.first; n <= kFormChunks.last; ++n) {
    std::string fault;
    for (const Piece& piece : Pieces(ScreenChunks[n - 1], &fault))
      if (piece.sequence && piece.command == 'H') positioned.insert(std::atoi(piece.parameters.c_str()));
  }
  for (int row : {11, 12, 13, 16, 17, 21, 23}) EXPECT_FALSE(positioned.count(row)) << "row " << row;
  for (int row : {9, 10, 14, 15, 19, 20, 22}) EXPECT_TRUE(positioned.count(row)) << "row " << row;
}

TEST_F(ScreensTest, LineBreaksBetweenChunksChangeNothing) {
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const Picture shown = Show(screen.kind);
    // The same chunks with no line breaks at all.
    emulated::ResetMachine(test_support::PC);
    ClearScreen();
    for (int n = screen.chunks.first; n <= screen.chunks.last; ++n) Send(ScreenChunks[n - 1].chars, ScreenChunks[n - 1].length);
    EXPECT_TRUE(shown == TakePicture());
  }
}

TEST_F(ScreensTest, FormIsShownUnderTheFieldsBeforeTheFirstQuestion) {
  test_support::ScratchDir dir;
  const test_support::ReplayResult result = test_support::RunReplay("", dir);
  EXPECT_EQ(result.status, 124);
  ASSERT_TRUE(result.dumped);
  const Picture form = FromDump(result.dump);
  ExpectPlaceholders(form);
  FormRows().ExpectIn(form);
  ExpectLogo(form);
}

TEST_F(ScreensTest, ClosingScreenIsShownAfterTheQuestions) {
  // A folder where the application file belongs makes the write fail, which
  // ends the run with the closing screen still up.
  test_support::ScratchDir dir;
  ASSERT_EQ(mkdir(dir.File("-app.nfo").c_str(), 0755), 0);
  const test_support::ReplayResult result = test_support::RunReplay(test_support::AllEmptyAllNo(), dir);
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.standardOutput.find("Runtime error"), std::string::npos);
  ASSERT_TRUE(result.dumped);
  const Picture closing = FromDump(result.dump);
  ClosingRows().ExpectIn(closing);
  ExpectLogo(closing);
}

TEST_F(ScreensTest, BothScreensShareRowsOneToEight) {
  const Picture form = Show(kFormScreen);
  const Picture closing = Show(kClosingScreen);
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(form.Row(row), closing.Row(row)) << "row " << row;
    for (int column = 1; column <= 80; ++column)
      EXPECT_EQ(form.Attr(column, row), closing.Attr(column, row)) << "column " << column << ", row " << row;
  }
}

TEST_F(ScreensTest, PictureIsTheSameWhateverCameBefore) {
  const Picture form = Show(kFormScreen);
  const Picture closing = Show(kClosingScreen);
  EXPECT_TRUE(Show(kFormScreen) == form) << "a second showing";
  EXPECT_TRUE(Show(kClosingScreen) == closing);
  for (uint8_t attribute : {0x00, 0x1E, 0x70, 0x4F}) {
    SCOPED_TRACE(testing::Message() << "TextAttribute " << int(attribute));
    for (const Screen& screen : kScreens) {
      emulated::ResetMachine(test_support::PC);
      TextAttribute = attribute;
      EXPECT_TRUE(Show(screen.kind) == (screen.kind == kFormScreen ? form : closing)) << screen.name;
      EXPECT_EQ(TextAttribute, attribute) << "ShowScreen leaves TextAttribute alone";
      EXPECT_EQ(emulated::ReadConsoleDeviceState().attribute, 0x07) << "and the driver at grey on black";
    }
  }
}

TEST_F(ScreensTest, CursorAfterEachScreen) {
  Show(kFormScreen);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
  Show(kClosingScreen);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 13);
}

TEST_F(ScreensTest, AnyOtherKindOnlyClears) {
  for (uint16_t kind : {0, 3, 0xFFFF}) {
    SCOPED_TRACE(kind);
    Show(kFormScreen);
    TextAttribute = 0x1E;
    const Picture picture = Show(kind);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(picture.Char(column, row), ' ');
        ASSERT_EQ(picture.Attr(column, row), 0x1E);
      }
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
  }
}

struct FailureCase {
  const char* name;
  int operation;           // the device operation that fails, counted from 1
  uint8_t code;
  int lastChunkDrawn;      // of the form, 0 for none
};

TEST_F(ScreensTest, EachDeviceOperationIsChecked) {
  // The form's operations: open, then a write and a line break per chunk, then close.
  const int close = 1 + 2 * (kFormChunks.last - kFormChunks.first + 1) + 1;
  const FailureCase cases[] = {
      {"open", 1, 2, 0},
      {"first write", 2, 5, 0},
      {"line break after chunk 3", 7, 101, 3},
      {"last write", close - 2, 150, 20},
      {"close", close, 4, 21},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // What the chunks before the failure draw, with nothing after them.
    emulated::ResetMachine(test_support::PC);
    ClearScreen();
    for (int n = 1; n <= c.lastChunkDrawn; ++n) {
      Send(ScreenChunks[n - 1].chars, ScreenChunks[n - 1].length);
      WriteConsoleDeviceLineBreak();
    }
    const Picture expected = TakePicture();

    emulated::ResetMachine(test_support::PC);
    host_.standardOutput.clear();
    emulated::FailConsoleDeviceOperation(c.operation, c.code);
    int status = -1;
    try {
      ShowScreen(kFormScreen);
    } catch (const emulated::ProgramExit& exit) {
      status = exit.status;
    }
    EXPECT_EQ(status, c.code);
    EXPECT_EQ(host_.standardOutput.substr(0, 18), "Runtime error " + std::string(c.code < 10 ? "00" : c.code < 100 ? "0" : "") +
                                                      std::to_string(c.code) + " ");
    EXPECT_TRUE(TakePicture() == expected) << "the failure stops the drawing at once";
  }
}

}  // namespace
