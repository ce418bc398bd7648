#include "fuzz/run_folder.h"

#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzz_support {

void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// tmpfs where there is one.
static std::string ScratchParent() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

RunFolder::RunFolder() : parent_(ScratchParent()), path_(parent_.File("run")) {
  if (mkdir(path_.c_str(), 0755) != 0) Finding("cannot make " + path_);
  if (folder_.Open(path_) != 0) Finding("cannot open " + path_);
}

RunFolder::~RunFolder() = default;

std::vector<std::string> RunFolder::Names() const { return test_support::FolderNames(path_); }

std::vector<std::string> RunFolder::StrayNames() const {
  std::vector<std::string> names = parent_.Names();
  names.erase(std::remove(names.begin(), names.end(), "run"), names.end());
  return names;
}

std::string RunFolder::Read(const std::string& name) const { return test_support::ReadFile(path_ + "/" + name); }

void RunFolder::Empty() {
  for (const std::string& name : Names()) unlink((path_ + "/" + name).c_str());
  for (const std::string& name : StrayNames()) unlink(parent_.File(name).c_str());
}

}  // namespace fuzz_support
