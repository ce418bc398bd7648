// What the caller's side sends before it becomes keys: telnet commands among the
// data on a socket, and the terminal's answers among the typing.
#include <gtest/gtest.h>

#include <string>

#include "platform/door/replies.h"
#include "platform/door/telnet.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

// Whole, byte by byte, and in pieces of three: every split gives the same.
template <typename Feed>
void ForEachSplit(const std::string& input, Feed feed) {
  for (size_t piece : {input.size() + 1, size_t{1}, size_t{3}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    feed(piece);
  }
}

TEST(TelnetInput, DropsCommandsKeepsDataAndTheWindowSize) {
  struct Case {
    const char* what;
    std::string input, data;
    int columns, rows;  // 0: no window size
  };
  const Case cases[] = {
      {"plain bytes", "Sample\r", "Sample\r", 0, 0},
      {"SyncTERM's opening negotiation, then a key",
       Bytes({255, 251, 3, 255, 253, 3, 255, 251, 0, 255, 253, 0, 255, 253, 1}) + "a", "a", 0, 0},
      {"CR NUL is a bare CR, CR LF stays, a NUL elsewhere stays", std::string("a\r\0b\r\nc\0", 8), "a\rb\r\nc" + std::string(1, '\0'), 0, 0},
      {"a command between CR and NUL: the NUL is data", "\r" + Bytes({255, 241, 0}), "\r" + std::string(1, '\0'), 0, 0},
      {"IAC IAC is a typed 255", "x" + Bytes({255, 255}) + "y", "x\xffy", 0, 0},
      {"a window size among keys", "ab" + Bytes({255, 250, 31, 0, 80, 0, 24, 255, 240}) + "c", "abc", 80, 24},
      {"a window size with an escaped 255 inside",
       Bytes({255, 250, 31, 1, 255, 255, 0, 25, 255, 240}) + "k", "k", 511, 25},
      {"another subnegotiation, with data bytes that look like keys",
       Bytes({255, 250, 24, 0, 'A', 'N', 'S', 'I', 255, 240}) + "z", "z", 0, 0},
      {"NOP, GA and AYT are dropped", Bytes({255, 241, 'q', 255, 249, 255, 246}), "q", 0, 0},
      {"a damaged subnegotiation ends at the next command", Bytes({255, 250, 31, 0, 255, 'Q'}) + "r", "r", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForEachSplit(c.input, [&](size_t piece) {
      door::TelnetInput telnet;
      std::string data;
      for (size_t at = 0; at < c.input.size(); at += piece)
        telnet.Feed(reinterpret_cast<const uint8_t*>(c.input.data()) + at, std::min(piece, c.input.size() - at), data);
      EXPECT_EQ(data, c.data);
      int columns = 0, rows = 0;
      EXPECT_EQ(telnet.WindowSize(&columns, &rows), c.columns != 0);
      EXPECT_EQ(columns, c.columns);
      EXPECT_EQ(rows, c.rows);
    });
  }
}

TEST(TelnetOutput, DoublesEvery255AndNothingElse) {
  const std::string data = "a" + Bytes({255, 255, 0, 254}) + "b";
  std::string out;
  door::AppendTelnetData(data.data(), data.size(), out);
  EXPECT_EQ(out, "a" + Bytes({255, 255, 255, 255, 0, 254}) + "b");
}

TEST(ReplyScanner, TakesTheAnswersOutAndPassesTheTypingInOrder) {
  struct Case {
    const char* what;
    std::string input, passed;
    int row, column;  // 0: no cursor report
    bool attributes, palette;
  };
  const Case cases[] = {
      {"CTerm in a graphical output", "\x1b[<0;2;3;7c\x1b[24;80R", "", 24, 80, true, true},
      {"CTerm in text mode: no 3", "\x1b[<0;2;7c\x1b[25;80R", "", 25, 80, true, false},
      {"fTelnet: no attributes, keys typed around the report", "ab\x1b[24;80Rc", "abc", 24, 80, false, false},
      {"keys that look like answers stay keys", "\x1b[A\x1b[1;5C\x1b[11~\x1b[c", "\x1b[A\x1b[1;5C\x1b[11~\x1b[c", 0, 0,
       false, false},
      {"a report with one number is no report", "\x1b[24R", "\x1b[24R", 0, 0, false, false},
      {"a lone Escape, then a report", "\x1b\x1b[24;80R", "\x1b", 24, 80, false, false},
      {"a sequence cut by an Escape", "\x1b[24\x1b[25;80R", "\x1b[24", 25, 80, false, false},
      {"a sequence cut by Enter", "\x1b[2\r", "\x1b[2\r", 0, 0, false, false},
      {"an unfinished sequence passes at the end", "x\x1b[24;8", "x\x1b[24;8", 0, 0, false, false},
      {"a huge number is no report", "\x1b[99999;80R", "\x1b[99999;80R", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForEachSplit(c.input, [&](size_t piece) {
      door::ReplyScanner scanner;
      std::string passed;
      for (size_t at = 0; at < c.input.size(); at += piece)
        scanner.Feed(c.input.data() + at, std::min(piece, c.input.size() - at), passed);
      scanner.Finish(passed);
      EXPECT_EQ(passed, c.passed);
      EXPECT_EQ(scanner.HasCursorReport(), c.row != 0);
      EXPECT_EQ(scanner.CursorRow(), c.row);
      EXPECT_EQ(scanner.CursorColumn(), c.column);
      EXPECT_EQ(scanner.HasAttributes(), c.attributes);
      EXPECT_EQ(scanner.SettablePalette(), c.palette);
    });
  }
}

}  // namespace
