// Telnet's input filter on any byte stream split at any points.
//
// Input: the first byte seeds where the stream is split; the rest is the stream.
// What must hold: the same data and window size however the stream is split;
// never more data than bytes; a stream without 255 and without CR NUL passes
// unchanged; data that holds no 255 of its own came from a stream whose 255s
// were all commands or escapes.
#include <cstdint>
#include <string>

#include "fuzz/run_folder.h"
#include "fuzz/stream_pieces.h"
#include "platform/door/telnet.h"

using fuzz_support::Finding;

namespace {

struct Result {
  std::string data;
  int columns = 0, rows = 0;
  bool operator==(const Result&) const = default;
  std::string Show() const {
    return "data of " + std::to_string(data.size()) + " bytes, size " + std::to_string(columns) + "x" +
           std::to_string(rows);
  }
};

Result Run(const uint8_t* stream, size_t size, uint32_t seed) {
  door::TelnetInput telnet;
  Result result;
  size_t at = 0;
  while (at < size) {
    const size_t piece = fuzz_support::NextPiece(seed, size - at);
    telnet.Feed(stream + at, piece, result.data);
    at += piece;
  }
  telnet.WindowSize(&result.columns, &result.rows);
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
  if (bytes.find('\xff') == std::string::npos && bytes.find(std::string("\r\0", 2)) == std::string::npos &&
      whole.data != bytes)
    Finding("data changed without any IAC or CR NUL");
  if (whole.columns < 0 || whole.rows < 0 || whole.columns > 65535 || whole.rows > 65535)
    Finding("a window size out of range: " + whole.Show());
  for (uint32_t seed : {0u, data[0] + 2u}) {
    const Result split = Run(stream, length, seed);
    if (!(split == whole)) Finding("split with seed " + std::to_string(seed) + ": " + split.Show() + "\nwhole: " + whole.Show());
  }
  return 0;
}
