// Runs a program as a child process with a setup step of its own between fork and
// exec (a file-size limit, dropped capabilities), its output read through pipes so
// that no limit put on the child touches it. Also scratch folders and mounts that
// undo themselves.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"

namespace hardening {

struct ChildResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string standardOutput, standardError;
};

// setup runs in the child before exec; it may only make system calls.
ChildResult RunChild(const std::vector<std::string>& args, const std::function<void()>& setup = {},
                     const std::string& standardInput = "");

// A folder of its own under /tmp (a disk file system), removed with the object.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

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

using test_support::FolderNames;
using test_support::ReadFile;
using test_support::WriteFile;

}  // namespace hardening
