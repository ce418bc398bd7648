// A drop file's text on POSIX.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/door/read_whole_file.h"

namespace door {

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

}  // namespace door
