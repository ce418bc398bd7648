// The sysop's log: one line per event of a call, each starting with the time, the
// process and the call (node and user), so that the calls of many doors at once
// read apart. Lines go to standard error unless that is the caller's own
// connection, and to a file given with --log, appended whole (one write per line,
// so the lines of doors at once never mix).
#pragma once
#include <stdint.h>

#include <string>

namespace door {

class SysopLog {
 public:
  SysopLog();
  ~SysopLog();
  SysopLog(const SysopLog&) = delete;
  SysopLog& operator=(const SysopLog&) = delete;

  // The caller is reached on these descriptors: standard error stays silent when
  // it is one of them (a host's one pseudo-terminal for all three, a socket
  // handed over in its place) or standard input or output, which a host may
  // still show the caller.
  void CallerOn(int input, int output);
  // Appends to path too, a regular file or a device, never blocking; false with
  // the reason.
  bool AppendTo(const char* path, std::string* reason);
  // The call the lines are about; the user as the log shows it (escaped).
  void SetCall(long node, const std::string& user);
  // One line; its parts escaped already (sysop_text.h).
  void Line(const std::string& text);
  // Text for the sysop's eyes alone (the usage): standard error only, never the caller's.
  void ToStandardErrorOnly(const std::string& text);
  bool StandardErrorIsTheCallers() const { return callersStandardError_; }

 private:
  // The system's side, in posix_sysop_log.cpp and win32_sysop_log.cpp.
  static constexpr intptr_t kNoFile = -1;
  static std::string TimeStamp();  // local, to the millisecond, with the offset from UTC
  static long ProcessId();
  static void WriteToStandardError(const std::string& text);
  void WriteToFile(const std::string& text);

  bool callersStandardError_ = false;
  intptr_t file_ = kNoFile;  // a descriptor or a handle
  std::string call_ = "node - -";
};

}  // namespace door
