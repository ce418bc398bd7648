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

RunFolder::RunFolder() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/morvisk-runs-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Finding("cannot make a scratch folder in " + std::string(base));
  parent_ = pattern;
  path_ = parent_ + "/run";
  if (mkdir(path_.c_str(), 0755) != 0) Finding("cannot make " + path_);
  fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) Finding("cannot open " + path_);
}

RunFolder::~RunFolder() {
  close(fd_);
  const std::string command = "rm -rf '" + parent_ + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", parent_.c_str());
}

std::vector<std::string> RunFolder::Names() const { return test_support::FolderNames(path_); }

std::vector<std::string> RunFolder::StrayNames() const {
  std::vector<std::string> names = test_support::FolderNames(parent_);
  names.erase(std::remove(names.begin(), names.end(), "run"), names.end());
  return names;
}

std::string RunFolder::Read(const std::string& name) const { return test_support::ReadFile(path_ + "/" + name); }

void RunFolder::Empty() {
  for (const std::string& name : Names()) unlink((path_ + "/" + name).c_str());
  for (const std::string& name : StrayNames()) unlink((parent_ + "/" + name).c_str());
}

}  // namespace fuzz_support
