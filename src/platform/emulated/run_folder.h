// Whether the run folder can take the program's files, asked before a run: a
// folder where the application file cannot be made is refused before anything
// is shown, instead of losing every answer at the write.
#pragma once
#include <stddef.h>

namespace emulated {

// Makes and removes a file of its own in the folder dirFd, as a run's would be,
// leaving nothing; with written, that many bytes are written to it first, since a
// full disk still lets a file be made (the door, which must not take a caller's
// answers it cannot keep, asks so; the terminal leaves a full disk to the write's
// own run-time error, as DOS does). 0 when that works, else the errno of the
// failure (EACCES, EROFS, ENOENT for a folder since deleted, ENOSPC, EFBIG, ...).
int FolderRefusal(int dirFd, size_t written = 0);

}  // namespace emulated
