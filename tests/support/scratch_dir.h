// A folder of its own for a test, removed with everything in it when the object
// goes, whatever the test made of it (files made read-only or immutable).
// No test framework needed, so the fuzz targets use it too.
#pragma once
#include <string>
#include <vector>

namespace test_support {

class ScratchDir {
 public:
  // Under /tmp (a disk file system) unless another parent is given.
  explicit ScratchDir(const std::string& parent = "/tmp");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::string path_;
};

}  // namespace test_support
