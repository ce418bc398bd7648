// Whether the run folder can take the program's files, asked before a run: a
// folder where the application file cannot be made is refused before anything
// is shown, instead of losing every answer at the write.
#pragma once

namespace emulated {

// Creates and removes a file of its own in the folder dirFd. 0 when that works,
// else the errno of the failure (EACCES, EROFS, ENOENT for a folder since
// deleted, ENOSPC, ...).
int FolderRefusal(int dirFd);

}  // namespace emulated
