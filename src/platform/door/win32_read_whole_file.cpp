// A drop file's text on Windows.
#include <windows.h>
#include <errno.h>

#include "platform/door/read_whole_file.h"

namespace door {

namespace {

std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

int AsErrno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string* text) {
  // A board may still hold the file open: shared for writing and deleting too.
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return AsErrno(GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return kNotRegular;
  }
  text->clear();
  char buffer[4096];
  DWORD length = 0;
  BOOL read;
  while ((read = ReadFile(file, buffer, sizeof buffer, &length, nullptr)) && length > 0) {
    text->append(buffer, length);
    if (text->size() > kMostRead) break;
  }
  const int error = read ? 0 : AsErrno(GetLastError());
  CloseHandle(file);
  return error;
}

}  // namespace door
