// The run folder's check; see run_folder.h.
#include "platform/files/run_folder.h"

#include <errno.h>
#include <unistd.h>

#include <string>

namespace files {

int FolderRefusal(int dirFd, size_t written) {
  std::string name;
  const int fd = OpenTemporary(dirFd, &name);
  if (fd < 0) return errno;
  static const uint8_t kBlock[4096] = {};
  int error = 0;
  for (size_t done = 0; error == 0 && done < written; done += sizeof kBlock)
    error = WriteAll(fd, kBlock, written - done < sizeof kBlock ? written - done : sizeof kBlock);
  close(fd);
  unlinkat(dirFd, name.c_str(), 0);
  return error;
}

}  // namespace files
