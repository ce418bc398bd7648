// Runs morvisk-replay as a user would and reads back what it left: the exit
// status, standard output, the dump and the folder the run took place in.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch_dir.h"

namespace test_support {

struct Dump {
  uint8_t characters[25][80];  // code page 437 bytes, [row - 1][column - 1]
  uint8_t attributes[25][80];
  int cursorColumn = 0, cursorRow = 0;
  uint8_t palette[64][3];
  long milliseconds = -1;
  std::string end;  // "0", "255", ..., or "waiting"

  uint8_t Char(int column, int row) const { return characters[row - 1][column - 1]; }
  uint8_t Attr(int column, int row) const { return attributes[row - 1][column - 1]; }
  // The bytes of a row from a column on, count long.
  std::string Text(int column, int row, int count) const;
};

struct ReplayResult {
  int status = -1;
  std::string standardOutput;
  std::string standardError;
  Dump dump;
  bool dumped = false;
};

struct ReplayOptions {
  std::vector<std::string> extraArgs;  // before the script
  bool dump = true;
  long fileSizeLimit = -1;  // RLIMIT_FSIZE for the run, in bytes
};

// Runs the script in dir, with --dump unless told otherwise.
ReplayResult RunReplay(const std::string& script, const ScratchDir& dir, const ReplayOptions& options = {});

// Parses a dump; fails the current test on a malformed one.
bool ParseDump(const std::string& text, Dump* dump);

}  // namespace test_support
