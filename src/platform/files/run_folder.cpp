// The run folder's check; see run_folder.h.
#include "platform/files/run_folder.h"

#include <string>

namespace files {

Error FolderRefusal(const RunFolder& folder, size_t written) {
  File file = kNoFile;
  std::string name;
  if (const Error error = OpenTemporary(folder, &file, &name)) return error;
  static const uint8_t kBlock[4096] = {};
  Error error = 0;
  for (size_t done = 0; error == 0 && done < written; done += sizeof kBlock)
    error = WriteAll(file, kBlock, written - done < sizeof kBlock ? written - done : sizeof kBlock);
  Close(file);
  Remove(folder, name);
  return error;
}

}  // namespace files
