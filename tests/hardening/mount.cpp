#include "hardening/mount.h"

#include <errno.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace hardening {

Mount Mount::Tmpfs(const std::string& on, const std::string& options) {
  Mount m;
  if (mount("tmpfs", on.c_str(), "tmpfs", 0, options.c_str()) != 0) m.error_ = std::string("tmpfs: ") + strerror(errno);
  else m.on_ = on;
  return m;
}

Mount Mount::ReadOnlyBind(const std::string& from, const std::string& on) {
  Mount m;
  if (mount(from.c_str(), on.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    m.error_ = std::string("bind: ") + strerror(errno);
    return m;
  }
  m.on_ = on;
  if (mount(nullptr, on.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    m.error_ = std::string("read-only remount: ") + strerror(errno);
  return m;
}

Mount Mount::Fat(const std::string& image, const std::string& on) {
  Mount m;
  const std::string make = "truncate -s 2M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.vfat '" + image + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    m.error_ = "mkfs.vfat failed";
    return m;
  }
  const std::string attach = "fusefat -o rw+ '" + image + "' '" + on + "' >/dev/null 2>&1";
  if (std::system(attach.c_str()) != 0) {
    m.error_ = "fusefat failed";
    return m;
  }
  // fusefat says yes even where FUSE refused this user: the folder must now be
  // another file system than its parent.
  struct stat folder, parent;
  if (stat(on.c_str(), &folder) != 0 || stat((on + "/..").c_str(), &parent) != 0 || folder.st_dev == parent.st_dev) {
    m.error_ = "fusefat left " + on + " unmounted";
    return m;
  }
  m.on_ = on;
  return m;
}

Mount::Mount(Mount&& other) noexcept : on_(std::move(other.on_)), error_(std::move(other.error_)) { other.on_.clear(); }

Mount::~Mount() {
  if (!on_.empty()) umount2(on_.c_str(), MNT_DETACH);
}

}  // namespace hardening
