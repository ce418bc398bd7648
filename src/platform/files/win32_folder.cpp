// The run folder's calls on Windows: the folder held open by a handle (so it is
// not removed or renamed under a run) and every name taken under its final path,
// in UTF-16 with the long-path prefix. The open file is shared for deleting, so
// that it can take its name while it is still open, as on POSIX.
#include <windows.h>
#include <stdio.h>

#include <string>

#include "platform/files/run_folder.h"

namespace files {

static HANDLE Of(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
static Error LastError() { return static_cast<Error>(GetLastError()); }

static std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                         wide.data(), static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return wide;
}

// The name's whole path in the folder; empty (which no call takes) without one.
static std::wstring PathIn(const RunFolder& folder, const std::string& name) {
  static wchar_t path[32768];
  const DWORD length = folder.IsOpen() ? GetFinalPathNameByHandleW(Of(folder.Handle()), path, 32768,
                                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)
                                       : 0;
  if (length == 0 || length >= 32768) return std::wstring();
  std::wstring whole(path, length);
  if (whole.back() != L'\\') whole += L'\\';
  return whole + Wide(name);
}

RunFolder::~RunFolder() {
  if (IsOpen()) CloseHandle(Of(handle_));
}

Error RunFolder::Open(const std::string& path) {
  const HANDLE folder = CreateFileW(Wide(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(folder);
    return ERROR_DIRECTORY;
  }
  if (IsOpen()) CloseHandle(Of(handle_));
  handle_ = reinterpret_cast<intptr_t>(folder);
  return 0;
}

static Error Opened(HANDLE handle, File* file) {
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  *file = reinterpret_cast<intptr_t>(handle);
  return 0;
}

// Temporary files are named .morvisk-PID-N.tmp.
Error OpenTemporary(const RunFolder& folder, File* file, std::string* name) {
  for (int attempt = 0;; ++attempt) {
    *name = ".morvisk-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
    const Error error =
        Opened(CreateFileW(PathIn(folder, *name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
               file);
    if (error == 0 || !AlreadyExists(error) || attempt >= 99) return error;
  }
}

Error WriteAll(File file, const uint8_t* bytes, size_t length) {
  size_t done = 0;
  while (done < length) {
    const DWORD chunk = length - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length - done);
    DWORD written = 0;
    if (!WriteFile(Of(file), bytes + done, chunk, &written, nullptr)) return LastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return 0;
}

Error Sync(File file) { return FlushFileBuffers(Of(file)) ? 0 : LastError(); }
Error Close(File file) { return CloseHandle(Of(file)) ? 0 : LastError(); }

// A junction is a folder to the user, and refused as one; a symbolic link to a
// file is a name to replace.
NameState LookAt(const RunFolder& folder, const std::string& name) {
  NameState state;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(PathIn(folder, name).c_str(), GetFileExInfoStandard, &data)) return state;
  const DWORD attributes = data.dwFileAttributes;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    state.kind = NameKind::kFolder;
  else if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
    state.kind = NameKind::kOther;
  else
    state.kind = NameKind::kFile;
  state.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  state.mode = attributes;
  return state;
}

// A new file has the folder's inherited permissions, as every Windows program's
// new file does; of the earlier file's attributes it keeps hidden and archive.
void TakeOverAccess(File file, const NameState& earlier) {
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = (earlier.mode & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE)) | FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(Of(file), FileBasicInfo, &basic, sizeof basic);
}

Error OpenInPlace(const RunFolder& folder, const std::string& name, File* file) {
  const HANDLE handle = CreateFileW(PathIn(folder, name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    TRUNCATE_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION opened;
  if (handle != INVALID_HANDLE_VALUE &&
      (!GetFileInformationByHandle(handle, &opened) || (opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
    CloseHandle(handle);  // a link put there since the look: never written through
    return ERROR_ACCESS_DENIED;
  }
  return Opened(handle, file);
}

Error Replace(const RunFolder& folder, File, const std::string& temporary, const std::string& target) {
  return MoveFileExW(PathIn(folder, temporary).c_str(), PathIn(folder, target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : LastError();
}

Error PlaceBeside(const RunFolder& folder, File, const std::string& temporary, const std::string& name) {
  const std::wstring from = PathIn(folder, temporary), to = PathIn(folder, name);
  if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) {
    DeleteFileW(from.c_str());
    return 0;
  }
  const Error error = LastError();
  // FAT and exFAT give a file one name only, but still move without replacing.
  if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED) return error;
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

void Remove(const RunFolder& folder, const std::string& name) { DeleteFileW(PathIn(folder, name).c_str()); }

// The moves write through; Windows gives a folder no flush of its own.
void SyncFolder(const RunFolder&) {}

// A killed run's temporary file is removed once its process is gone and it has not
// changed for longer than any write takes. Windows reuses a process number only
// once no handle to the old process is left, so a process of that number that
// runs (perhaps another one by now) keeps the file.
constexpr uint64_t kAbandonedAfterSeconds = 60;

static bool ProcessGone(unsigned long pid) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

static uint64_t Ticks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;  // 100 ns each
}

void RemoveAbandonedTemporaries(const RunFolder& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE listing =
      FindFirstFileExW(PathIn(folder, ".morvisk-*.tmp").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (listing == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  do {
    unsigned long pid = 0;
    int attempt = 0, length = 0;
    if (swscanf(found.cFileName, L".morvisk-%lu-%d.tmp%n", &pid, &attempt, &length) != 2 ||
        found.cFileName[length] != 0 || pid == 0 ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        Ticks(now) < Ticks(found.ftLastWriteTime) + kAbandonedAfterSeconds * 10000000)
      continue;
    if (ProcessGone(pid)) DeleteFileW((PathIn(folder, "") + found.cFileName).c_str());
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
}

// Windows names hold none of \ / : * ? " < > |; the control characters reach a name
// only as their code page 437 glyphs, which it holds.
bool NameMayContain(uint8_t character) {
  for (const char* refused = "\\/:*?\"<>|"; *refused != 0; ++refused)
    if (character == static_cast<uint8_t>(*refused)) return false;
  return character != 0;
}

bool AlreadyExists(Error error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }
bool CreationRefused(Error error) { return error == ERROR_ACCESS_DENIED; }

// Windows' own numbers are DOS's where DOS has one; the rest as the POSIX twin puts them.
uint8_t DosErrorCode(Error error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_NO_UNICODE_TRANSLATION:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_WRITE_PROTECT:
      return kWriteProtected;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
      return kDiskWriteError;
    default:
      return kAccessDenied;  // ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_FILE_EXISTS, ...
  }
}

// In English, without the full stop and line break that end a system message.
const char* ErrorText(Error error) {
  static char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                                sizeof text, nullptr);
  if (length == 0) {
    snprintf(text, sizeof text, "Windows error %d", error);
    return text;
  }
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
  text[length] = 0;
  return text;
}

}  // namespace files
