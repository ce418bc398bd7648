// The drop file found on disk and read whole.
#pragma once
#include <string>

namespace door {

// The drop file as named, else with its name (not its folder's) in upper or in
// lower case: hosts on Unix write door32.sys or DOOR32.SYS, and a sysop's line may
// say either. Only a regular file is read (a FIFO would block the call before it
// starts). False with the reason in *error.
bool ReadDropFile(const std::string& path, std::string* text, std::string* error);

}  // namespace door
