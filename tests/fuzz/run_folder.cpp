#include "fuzz/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fuzz_support {

namespace {

std::vector<std::string> List(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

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

std::vector<std::string> RunFolder::Names() const { return List(path_); }

std::vector<std::string> RunFolder::StrayNames() const {
  std::vector<std::string> names = List(parent_);
  names.erase(std::remove(names.begin(), names.end(), "run"), names.end());
  return names;
}

std::string RunFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void RunFolder::Empty() {
  for (const std::string& name : Names()) unlink((path_ + "/" + name).c_str());
  for (const std::string& name : StrayNames()) unlink((parent_ + "/" + name).c_str());
}

}  // namespace fuzz_support
