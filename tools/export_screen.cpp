// morvisk-export-screen: writes a stored screen's escape stream to a .ans file,
// the chunks with the line breaks between them as the console device receives
// them, so that any ANSI viewer or terminal can show it. With --dump it also
// writes the screen that the emulated PC's driver draws from it, in the dump
// format of morvisk-replay.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/emulated/machine.h"
#include "platform/replay/dump.h"
#include "screens/screen_chunks.h"
#include "screens/screens.h"

namespace {

const char kUsage[] = "usage: morvisk-export-screen form|closing OUT.ans [--dump FILE]\n";

bool WriteFile(const char* path, const std::string& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Drawing a screen waits for nothing and writes nothing of its own.
struct DrawingHost : emulated::Host {
  void WaitForKey() override { throw emulated::RunStopped{}; }
  void Pause(uint16_t) override {}
  void WriteStandardOutput(const char*, size_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--dump") == 0)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  ChunkRange range;
  uint16_t kind;
  if (std::strcmp(argv[1], "form") == 0) {
    range = kFormChunks;
    kind = kFormScreen;
  } else if (std::strcmp(argv[1], "closing") == 0) {
    range = kClosingChunks;
    kind = kClosingScreen;
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::string stream;
  for (int n = range.first; n <= range.last; ++n) {
    const LongText& chunk = ScreenChunks[n - 1];
    stream.append(reinterpret_cast<const char*>(chunk.chars), chunk.length);
    stream += "\r\n";
  }
  if (!WriteFile(argv[2], stream)) {
    std::fprintf(stderr, "morvisk-export-screen: cannot write %s\n", argv[2]);
    return 1;
  }

  if (argc == 5) {
    emulated::Machine pc;
    DrawingHost host;
    emulated::ResetMachine(pc);
    emulated::Attach(pc, host);
    ShowScreen(kind);
    if (!WriteFile(argv[4], replay::FormatDump(pc, 0, 0))) {
      std::fprintf(stderr, "morvisk-export-screen: cannot write %s\n", argv[4]);
      return 1;
    }
  }
  return 0;
}
