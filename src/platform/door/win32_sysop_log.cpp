// The sysop's log on Windows: the time with its offset from GetTimeZoneInformation
// (the C runtime's %z is a zone's name there), standard error and the log file.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include "platform/door/sysop_log.h"
#include "platform/files/run_folder.h"

namespace door {

namespace {

void WriteWhole(HANDLE file, const std::string& text) {
  size_t at = 0;
  DWORD written = 0;
  while (at < text.size() &&
         WriteFile(file, text.data() + at, static_cast<DWORD>(text.size() - at), &written, nullptr) && written > 0)
    at += written;
}

}  // namespace

// 2025-03-01T18:04:05.123+0100.
std::string SysopLog::TimeStamp() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  TIME_ZONE_INFORMATION zone;
  const DWORD which = GetTimeZoneInformation(&zone);
  long bias = zone.Bias;  // minutes to add to local time for UTC
  if (which == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  if (which == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  const long offset = -bias;
  char stamp[64];
  snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u.%03u%c%02ld%02ld", local.wYear, local.wMonth,
           local.wDay, local.wHour, local.wMinute, local.wSecond, local.wMilliseconds, offset < 0 ? '-' : '+',
           labs(offset) / 60, labs(offset) % 60);
  return stamp;
}

// A board hands the door its caller as a socket, never as standard error.
SysopLog::SysopLog() = default;

SysopLog::~SysopLog() {
  if (file_ != kNoFile) CloseHandle(reinterpret_cast<HANDLE>(file_));
}

void SysopLog::CallerOn(int, int) {}

bool SysopLog::AppendTo(const char* path, std::string* reason) {
  // Appended by the system, so the lines of doors at once never mix; private to
  // the board's account as a file it creates is.
  const int length = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), length);
  const HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = files::ErrorText(static_cast<files::Error>(GetLastError()));
    return false;
  }
  const DWORD type = GetFileType(file);
  BY_HANDLE_FILE_INFORMATION info;
  if ((type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) ||
      (type == FILE_TYPE_DISK &&
       (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))) {
    *reason = "it is not a regular file or a terminal";
    CloseHandle(file);
    return false;
  }
  file_ = reinterpret_cast<intptr_t>(file);
  return true;
}

long SysopLog::ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

void SysopLog::WriteToStandardError(const std::string& text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error != nullptr && error != INVALID_HANDLE_VALUE) WriteWhole(error, text);
}

void SysopLog::WriteToFile(const std::string& text) { WriteWhole(reinterpret_cast<HANDLE>(file_), text); }

}  // namespace door
