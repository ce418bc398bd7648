// The run folder: where a run's application file is made, by a temporary name,
// written whole and given its name only when complete. What the file system is
// asked for sits in posix_folder.cpp.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace files {

// A file of a temporary name (.morvisk-PID-N.tmp) in the folder dirFd, for
// writing; its descriptor, or -1 with errno set.
int OpenTemporary(int dirFd, std::string* name);
// Writes all of bytes, looping on short writes (a full disk or a size limit shows
// first as one, and its error comes with the next); 0 or the system's error.
int WriteAll(int fd, const uint8_t* bytes, size_t length);
// Removes the temporary files that killed runs left in the folder dirFd (not on
// the web page, whose folder lives in memory and starts empty).
void RemoveAbandonedTemporaries(int dirFd);

// Whether the run folder can take the program's files, asked before a run: a
// folder where the application file cannot be made is refused before anything
// is shown, instead of losing every answer at the write.
//
// Makes and removes a file of its own in the folder dirFd, as a run's would be,
// leaving nothing; with written, that many bytes are written to it first, since a
// full disk still lets a file be made (the door, which must not take a caller's
// answers it cannot keep, asks so; the terminal leaves a full disk to the write's
// own run-time error, as DOS does). 0 when that works, else the errno of the
// failure (EACCES, EROFS, ENOENT for a folder since deleted, ENOSPC, EFBIG, ...).
int FolderRefusal(int dirFd, size_t written = 0);

}  // namespace files
