// A folder for in-process runs of the program, alone inside a parent folder, so
// that a file landing anywhere but in it shows. On tmpfs where there is one: a run
// syncs its file, and there that costs nothing.
#pragma once
#include <string>
#include <vector>

#include "platform/files/run_folder.h"
#include "support/scratch_dir.h"

namespace fuzz_support {

class RunFolder {
 public:
  RunFolder();
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const files::RunFolder& folder() const { return folder_; }
  const std::string& path() const { return path_; }
  // Entries of the run folder, and of its parent other than the run folder, sorted.
  std::vector<std::string> Names() const;
  std::vector<std::string> StrayNames() const;
  std::string Read(const std::string& name) const;
  // Removes everything the last run left, in the folder and beside it.
  void Empty();

 private:
  test_support::ScratchDir parent_;
  std::string path_;
  files::RunFolder folder_;
};

// Stops the process with a message: libFuzzer and the corpus test both take an
// abort as a finding.
[[noreturn]] void Finding(const std::string& what);

}  // namespace fuzz_support
