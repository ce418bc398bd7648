// Telnet's data stream on a socket: commands among the caller's bytes, and 255
// going out doubled.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
