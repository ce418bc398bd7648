// Reading the drop file without blocking on what is not one.
#include "platform/door/read_drop_file.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace door {

namespace {

// Larger than any drop file: the parser refuses it, and reading stops here.
constexpr size_t kMostRead = 1024 * 1024;

constexpr int kNotRegular = -1;

// 0, kNotRegular, or the system's error.
int ReadWholeFile(const std::string& path, std::string* text) {
  // Not blocking: opening a FIFO for reading would wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return kNotRegular;
  }
  text->clear();
  char buffer[4096];
  ssize_t length;
  while ((length = read(fd, buffer, sizeof buffer)) > 0 || (length < 0 && errno == EINTR)) {
    if (length > 0) text->append(buffer, static_cast<size_t>(length));
    if (text->size() > kMostRead) break;
  }
  const int error = length < 0 ? errno : 0;
  close(fd);
  return error;
}

std::string InCase(const std::string& path, bool upper) {
  const size_t name = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  std::string other = path;
  for (size_t at = name; at < other.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(other[at]);
    other[at] = static_cast<char>(upper ? toupper(c) : tolower(c));
  }
  return other;
}

}  // namespace

bool ReadDropFile(const std::string& path, std::string* text, std::string* error) {
  int failure = ReadWholeFile(path, text);
  // Another case of the name only where this name is missing: a file that is
  // there but wrong is the fault to report.
  for (const bool upper : {true, false}) {
    if (failure != ENOENT) break;
    const std::string other = InCase(path, upper);
    if (other != path && ReadWholeFile(other, text) == 0) return true;
  }
  if (failure == 0) return true;
  *error = failure == kNotRegular ? "it is not a regular file" : strerror(failure);
  return false;
}

}  // namespace door
