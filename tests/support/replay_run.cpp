#include "support/replay_run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "platform/codepage/cp437.h"
#include "support/child_run.h"

namespace test_support {

std::string Dump::Text(int column, int row, int count) const {
  return std::string(reinterpret_cast<const char*>(&characters[row - 1][column - 1]), count);
}

bool ParseDump(const std::string& text, Dump* dump) {
  std::istringstream in(text);
  std::string line;
  auto next = [&] { return static_cast<bool>(std::getline(in, line)); };
  if (!next() || line != "screen") return false;
  for (int row = 0; row < 25; ++row) {
    if (!next()) return false;
    size_t at = 0;
    int column = 0;
    while (at < line.size() && column < 80) {
      long cp = cp437::DecodeUtf8(line, &at);
      int byte = cp < 0 ? -1 : cp437::FromCodePoint(static_cast<char32_t>(cp));
      if (byte < 0) return false;
      dump->characters[row][column++] = static_cast<uint8_t>(byte);
    }
    if (column != 80 || at != line.size()) return false;
  }
  if (!next() || line != "attributes") return false;
  for (int row = 0; row < 25; ++row) {
    if (!next() || line.size() != 160) return false;
    for (int column = 0; column < 80; ++column)
      dump->attributes[row][column] = static_cast<uint8_t>(std::stoul(line.substr(2 * column, 2), nullptr, 16));
  }
  if (!next() || std::sscanf(line.c_str(), "cursor %d %d", &dump->cursorColumn, &dump->cursorRow) != 2) return false;
  if (!next() || line != "palette") return false;
  for (int entry = 0; entry < 64; ++entry) {
    int r, g, b;
    if (!next() || std::sscanf(line.c_str(), "%d %d %d", &r, &g, &b) != 3) return false;
    dump->palette[entry][0] = static_cast<uint8_t>(r);
    dump->palette[entry][1] = static_cast<uint8_t>(g);
    dump->palette[entry][2] = static_cast<uint8_t>(b);
  }
  if (!next() || std::sscanf(line.c_str(), "time %ld", &dump->milliseconds) != 1) return false;
  if (!next() || line.rfind("end ", 0) != 0) return false;
  dump->end = line.substr(4);
  return !next();
}

ReplayResult RunReplay(const std::string& script, const ScratchDir& dir, const ReplayOptions& options) {
  // Script and dump live beside the run's folder, not in it.
  ScratchDir work;
  const std::string scriptPath = work.File("keys"), dumpPath = work.File("dump");
  WriteFile(scriptPath, script);
  std::vector<std::string> args = {MORVISK_REPLAY, "--dir", dir.path()};
  if (options.dump) args.insert(args.end(), {"--dump", dumpPath});
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  args.push_back(scriptPath);

  std::function<void()> setup;
  if (options.fileSizeLimit >= 0) {
    setup = [&options] {
      const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(97);
    };
  }
  const ChildResult child = RunChild(args, setup);
  ReplayResult result;
  result.status = child.status;
  result.standardOutput = child.standardOutput;
  result.standardError = child.standardError;
  if (FileExists(dumpPath)) {
    result.dumped = ParseDump(ReadFile(dumpPath), &result.dump);
    EXPECT_TRUE(result.dumped) << "malformed dump:\n" << ReadFile(dumpPath);
  }
  return result;
}

}  // namespace test_support
