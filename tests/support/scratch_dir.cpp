#include "support/scratch_dir.h"

#include <stdlib.h>

#include <cstdio>

#include "support/files.h"

namespace test_support {

ScratchDir::ScratchDir(const std::string& parent) {
  std::string pattern = parent + "/morvisk-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a scratch folder in %s\n", parent.c_str());
    std::abort();
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  const std::string command =
      "chattr -R -i '" + path_ + "' 2>/dev/null; chmod -R u+w '" + path_ + "'; rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

std::vector<std::string> ScratchDir::Names() const { return FolderNames(path_); }

}  // namespace test_support
