// A drop file's whole text, read without blocking on what is not a regular file
// (posix_read_whole_file.cpp, win32_read_whole_file.cpp).
#pragma once
#include <string>

namespace door {

constexpr int kNotRegular = -1;
// Larger than any drop file: the parser refuses it, and reading stops here.
constexpr size_t kMostRead = 1024 * 1024;

// 0, kNotRegular, or the error as an errno number (ENOENT for a missing file).
int ReadWholeFile(const std::string& path, std::string* text);

}  // namespace door
