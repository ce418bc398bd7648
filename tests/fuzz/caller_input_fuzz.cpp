// What the caller's side sends, through the telnet filter and the answer scanner,
// on any byte stream split at any points.
//
// Input: the first byte seeds where the stream is split; the rest is the stream.
// What must hold: the same data, answers and window size however the stream is
// split; never more data than bytes; a stream without 255 passes the telnet filter
// unchanged and one without Escape passes the scanner unchanged; what the scanner
// passes is the stream with whole answers taken out, so it is never longer.
#include <cstdint>
#include <string>

#include "fuzz/run_folder.h"
#include "platform/door/replies.h"
#include "platform/door/telnet.h"

using fuzz_support::Finding;

namespace {

struct Result {
  std::string data, passed;
  int columns = 0, rows = 0, cursorRow = 0, cursorColumn = 0;
  bool attributes = false, palette = false;

  bool operator==(const Result&) const = default;
  std::string Show() const {
    return "data " + std::to_string(data.size()) + " passed " + std::to_string(passed.size()) + " size " +
           std::to_string(columns) + "x" + std::to_string(rows) + " cursor " + std::to_string(cursorRow) + ";" +
           std::to_string(cursorColumn) + " attributes " + std::to_string(attributes) + std::to_string(palette);
  }
};

Result Run(const uint8_t* stream, size_t size, uint32_t seed) {
  door::TelnetInput telnet;
  door::ReplyScanner scanner;
  Result result;
  size_t at = 0;
  while (at < size) {
    size_t piece = size - at;
    if (seed == 0) piece = 1;
    else if (seed != 1) {
      seed = seed * 1103515245u + 12345u;
      piece = 1 + (seed >> 16) % 7;
      if (piece > size - at) piece = size - at;
    }
    std::string data;
    telnet.Feed(stream + at, piece, data);
    result.data += data;
    scanner.Feed(data.data(), data.size(), result.passed);
    at += piece;
  }
  scanner.Finish(result.passed);
  telnet.WindowSize(&result.columns, &result.rows);
  result.cursorRow = scanner.CursorRow();
  result.cursorColumn = scanner.CursorColumn();
  result.attributes = scanner.HasAttributes();
  result.palette = scanner.SettablePalette();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const uint8_t* stream = data + 1;
  const size_t length = size - 1;
  const std::string bytes(reinterpret_cast<const char*>(stream), length);

  const Result whole = Run(stream, length, 1);
  if (whole.data.size() > length) Finding("more data than bytes");
  if (bytes.find('\xff') == std::string::npos && whole.data != bytes) Finding("data changed without any IAC");
  if (whole.data.find('\x1b') == std::string::npos && whole.passed != whole.data)
    Finding("the scanner changed data without any Escape");
  if (whole.passed.size() > whole.data.size()) Finding("the scanner passed more than it got");
  if (!whole.passed.empty() && whole.passed.size() == whole.data.size() && whole.passed != whole.data)
    Finding("the scanner reordered the typing");
  for (uint32_t seed : {0u, data[0] + 2u}) {
    const Result split = Run(stream, length, seed);
    if (!(split == whole)) Finding("split with seed " + std::to_string(seed) + ": " + split.Show() + "\nwhole: " + whole.Show());
  }
  return 0;
}
