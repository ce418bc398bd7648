#include "hardening/child_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace hardening {

ChildResult RunChild(const std::vector<std::string>& args, const std::function<void()>& setup,
                     const std::string& standardInput) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (setup) setup();
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(98);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The input is small: it fits the pipe, so writing it first cannot block.
  if (!standardInput.empty() && write(in[1], standardInput.data(), standardInput.size()) < 0) {}
  close(in[1]);
  ChildResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.standardOutput, &result.standardError};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

Scratch::Scratch() {
  char pattern[] = "/tmp/morvisk-hardening-XXXXXX";
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

Scratch::~Scratch() {
  if (path_.empty()) return;
  const std::string command = "chattr -R -i '" + path_ + "' 2>/dev/null; chmod -R u+w '" + path_ + "'; rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) {}
}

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
