// The console device's ANSI driver: cursor sequences with their defaults and
// edges, erasing, colours, unknown sequences, and its colours kept apart from
// TextAttribute.
#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/ansi_driver.h"
#include "platform/emulated/machine.h"
#include "platform/platform.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using test_support::PC;

namespace {

class AnsiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emulated::ResetMachine(test_support::PC);
    emulated::Attach(test_support::PC, host_);
    TextAttribute = 0x1E;
    // Every row carries its own letter, so erases and scrolls show.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) Cell(column, row) = {static_cast<uint8_t>('A' + row - 1), 0x07};
  }
  static emulated::Cell& Cell(int column, int row) { return PC.cells[row - 1][column - 1]; }
  static void Send(const std::string& bytes) {
    OpenConsoleDevice();
    WriteConsoleDevice(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint8_t>(bytes.size()));
    CloseConsoleDevice();
  }
  static void Place(int column, int row) { MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row)); }
  test_support::TestHost host_;
};

struct MoveCase {
  const char* bytes;
  int column, row;        // cursor before
  int endColumn, endRow;  // cursor after
};

TEST_F(AnsiDriverTest, CursorSequencesWithTheirDefaultsAndEdges) {
  const MoveCase cases[] = {
      {"\x1b[5;10H", 40, 12, 10, 5},
      {"\x1b[3;4f", 40, 12, 4, 3},  // f is H
      {"\x1b[H", 40, 12, 1, 1},     // missing parameters are 1
      {"\x1b[7H", 40, 12, 1, 7},
      {"\x1b[;9H", 40, 12, 9, 1},
      {"\x1b[0;0H", 40, 12, 1, 1},  // and so are zeros
      {"\x1b[99;200H", 40, 12, 80, 25},  // past the edges: the last row and column
      {"\x1b[65535;65535H", 40, 12, 80, 25},
      {"\x1b[A", 40, 12, 40, 11},
      {"\x1b[0A", 40, 12, 40, 11},
      {"\x1b[3A", 40, 12, 40, 9},
      {"\x1b[30A", 40, 12, 40, 1},
      {"\x1b[B", 40, 12, 40, 13},
      {"\x1b[30B", 40, 12, 40, 25},  // stops on row 25, does not scroll
      {"\x1b[C", 40, 12, 41, 12},
      {"\x1b[41C", 10, 12, 51, 12},
      {"\x1b[41C", 50, 12, 80, 12},  // does not wrap
      {"\x1b[D", 40, 12, 39, 12},
      {"\x1b[99D", 40, 12, 1, 12},   // does not wrap back
      {"\x1b[s\x1b[20;70H\x1b[u", 33, 4, 33, 4},
      {"\x1b[s\x1b[s\x1b[20;70H\x1b[u\x1b[u", 33, 4, 33, 4},  // one slot, not a stack
      {"\x1b[2;1H\x1b[10Cx", 40, 12, 12, 2},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    Place(c.column, c.row);
    Send(c.bytes);
    EXPECT_EQ(CursorColumn(), c.endColumn);
    EXPECT_EQ(CursorRow(), c.endRow);
  }
  EXPECT_EQ(Cell(24, 1).character, 'A') << "no move draws";
  EXPECT_EQ(Cell(1, 1).character, 'A') << "and none scrolls";
}

TEST_F(AnsiDriverTest, TextWrapsAtOnceAndScrollsAtTheBottom) {
  Place(80, 3);
  Send("xy");
  EXPECT_EQ(Cell(80, 3).character, 'x');
  EXPECT_EQ(Cell(1, 4).character, 'y');
  Place(78, 5);
  Send("abc");
  EXPECT_EQ(CursorColumn(), 1) << "the wrap comes right after column 80";
  EXPECT_EQ(CursorRow(), 6);

  Place(79, 25);
  Send("\x1b[47mpq");
  EXPECT_EQ(Cell(79, 24).character, 'p') << "column 80 of row 25 scrolls";
  EXPECT_EQ(Cell(1, 1).character, 'B');
  EXPECT_EQ(Cell(1, 25).attribute, 0x77) << "the new row is blank in the driver's colours";

  Place(40, 10);
  Send("\r\n\b");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 11);
}

TEST_F(AnsiDriverTest, ErasesInItsOwnColours) {
  Place(40, 12);
  Send("\x1b[31;47m\x1b[2J");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(Cell(column, row).character, ' ');
  EXPECT_EQ(Cell(80, 25).attribute, 0x74);

  Send("\x1b[10;1Habc\x1b[0m\x1b[1J");  // every erase-display parameter clears it all, as on DOS
  EXPECT_EQ(Cell(1, 10).character, ' ');
  EXPECT_EQ(Cell(1, 10).attribute, 0x07);
  EXPECT_EQ(CursorRow(), 1);

  Send("\x1b[5;1Habcdef\x1b[3D\x1b[44m\x1b[K");
  EXPECT_EQ(Cell(1, 5).character, 'a');
  EXPECT_EQ(Cell(3, 5).character, 'c');
  EXPECT_EQ(Cell(4, 5).character, ' ') << "from the cursor on";
  EXPECT_EQ(Cell(4, 5).attribute, 0x17);
  EXPECT_EQ(Cell(80, 5).attribute, 0x17);
  EXPECT_EQ(Cell(1, 6).character, ' ') << "to the end of the row only";
  EXPECT_EQ(Cell(1, 6).attribute, 0x07);
  EXPECT_EQ(CursorColumn(), 4);
}

struct ColourCase {
  const char* bytes;  // sent after a reset, then a character drawn
  uint8_t attribute;
};

TEST_F(AnsiDriverTest, ColourParameters) {
  const ColourCase cases[] = {
      {"", 0x07},
      {"\x1b[1m", 0x0F},
      {"\x1b[31m", 0x04},
      {"\x1b[1;31m", 0x0C},
      {"\x1b[1m\x1b[31m", 0x0C},       // bright stays through a later foreground
      {"\x1b[1;31m\x1b[37m", 0x0F},
      {"\x1b[47m", 0x77},
      {"\x1b[1;47m", 0x7F},
      {"\x1b[31;47m", 0x74},
      {"\x1b[30;47m", 0x70},
      {"\x1b[1;31;47m", 0x7C},
      {"\x1b[1;31;47m\x1b[37;40m", 0x0F},
      {"\x1b[1;31;47m\x1b[0m", 0x07},
      {"\x1b[1;31;47m\x1b[m", 0x07},   // no parameter is 0
      {"\x1b[1;31;47m\x1b[0;1m", 0x0F},
      {"\x1b[32m", 0x02},              // ANSI counts red first, the adapter blue
      {"\x1b[33m", 0x06},
      {"\x1b[34m", 0x01},
      {"\x1b[35m", 0x05},
      {"\x1b[36m", 0x03},
      {"\x1b[41;46m", 0x37},
      {"\x1b[5m", 0x87},
      {"\x1b[5;1;34m", 0x89},
      {"\x1b[31;44m\x1b[7m", 0x41},    // reverse
      {"\x1b[31;44m\x1b[8m", 0x11},    // concealed: foreground as background
      {"\x1b[4m", 0x07},               // underline shows only on a monochrome adapter
      {"\x1b[31;99;1m", 0x0C},         // an unknown parameter is skipped
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    Place(5, 5);
    Send(std::string("\x1b[0m") + c.bytes + "x");
    EXPECT_EQ(Cell(5, 5).attribute, c.attribute);
    EXPECT_EQ(emulated::ReadConsoleDeviceState().attribute, c.attribute);
  }
}

TEST_F(AnsiDriverTest, UnknownSequencesAreConsumedWithoutDrawing) {
  const char* const sequences[] = {
      "\x1b[=7h", "\x1b[?7l", "\x1b[6n", "\x1b[2;5r", "\x1b[0;59;\"dir\";13p", "\x1b[\"a;b\"p",
  };
  for (const char* sequence : sequences) {
    SCOPED_TRACE(testing::PrintToString(std::string(sequence)));
    Place(5, 5);
    Send(std::string("\x1b[0m") + sequence + "x");
    EXPECT_EQ(Cell(5, 5).character, 'x');
    EXPECT_EQ(CursorColumn(), 6);
    EXPECT_EQ(CursorRow(), 5);
    EXPECT_EQ(Cell(6, 5).character, 'E');
  }
}

// Escape before anything but "[" is dropped and the byte after it drawn; a
// control byte cuts a sequence short and acts; a byte above 127 inside one is
// passed over, as DOS drivers do.
TEST_F(AnsiDriverTest, WhatIsNoSequenceIsDrawnOrActs) {
  const struct {
    const char* bytes;
    int column;        // where text begins on row 5
    const char* text;  // what is drawn there
    uint8_t attribute;  // of its first cell
  } cases[] = {
      {"\x1bx", 5, "x", 0x07},
      {"\x1b]x", 5, "]x", 0x07},
      {"\x1b\x1b[31mx", 5, "x", 0x04},
      {"\x1b\rx", 1, "x", 0x07},
      {"\x1b[1\rx", 1, "x", 0x07},
      {"\x1b[1\xb1;31mx", 5, "x", 0x0C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    Place(5, 5);
    Send(std::string("\x1b[0m") + c.bytes);
    for (size_t i = 0; c.text[i] != 0; ++i) EXPECT_EQ(Cell(c.column + static_cast<int>(i), 5).character, c.text[i]);
    EXPECT_EQ(Cell(c.column, 5).attribute, c.attribute);
    EXPECT_FALSE(emulated::ReadConsoleDeviceState().inSequence);
  }
}

TEST_F(AnsiDriverTest, ASequenceMaySpanWrites) {
  Place(5, 5);
  Send("\x1b");
  Send("[1;3");
  Send("1m");
  Send("x\x1b[");
  EXPECT_TRUE(emulated::ReadConsoleDeviceState().inSequence);
  Send("3;1H");
  EXPECT_FALSE(emulated::ReadConsoleDeviceState().inSequence);
  EXPECT_EQ(Cell(5, 5).character, 'x');
  EXPECT_EQ(Cell(5, 5).attribute, 0x0C);
  EXPECT_EQ(CursorRow(), 3);
}

TEST_F(AnsiDriverTest, ColoursApartFromTextAttribute) {
  Place(5, 5);
  Send("\x1b[1;31;47ma");
  EXPECT_EQ(TextAttribute, 0x1E) << "the driver leaves TextAttribute alone";
  WriteChar('b');
  EXPECT_EQ(Cell(5, 5).attribute, 0x7C);
  EXPECT_EQ(Cell(6, 5).attribute, 0x1E) << "and the console services ignore the driver's colours";
  Send("c");
  EXPECT_EQ(Cell(7, 5).attribute, 0x7C) << "both move the same cursor";
  ClearScreen();
  Send("d");
  EXPECT_EQ(Cell(1, 1).attribute, 0x7C) << "the driver keeps its colours across a clear";
}

}  // namespace
