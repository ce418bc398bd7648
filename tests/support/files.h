// Small file helpers that every test folder uses; no test framework needed, so
// the fuzz targets link them too.
#pragma once
#include <string>
#include <vector>

namespace test_support {

// The entries of a folder, sorted, without . and ..; empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace test_support
