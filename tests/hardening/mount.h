// Mounts for the fault tests: real file systems that fail.
#pragma once
#include <string>

namespace hardening {

// A mount on a folder, taken down again with the object. Mounting needs root;
// ok() says whether it worked, and why not in error().
class Mount {
 public:
  // A tmpfs with the given options ("size=64k").
  static Mount Tmpfs(const std::string& on, const std::string& options);
  // The folder from, bound read-only onto on.
  static Mount ReadOnlyBind(const std::string& from, const std::string& on);
  // A FAT image made with mkfs.vfat and mounted with fusefat.
  static Mount Fat(const std::string& image, const std::string& on);
  Mount(Mount&& other) noexcept;
  ~Mount();
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  Mount() = default;
  std::string on_, error_;
};

}  // namespace hardening
