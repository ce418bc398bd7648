// Lines for the sysop, never for the caller.
#include "platform/door/sysop_log.h"

#include "platform/door/sysop_text.h"

namespace door {

void SysopLog::SetCall(long node, const std::string& user) {
  call_ = "node " + std::to_string(node) + " " + Quoted(user);
}

void SysopLog::Line(const std::string& text) {
  const std::string line =
      SafeLine(TimeStamp() + " morvisk door[" + std::to_string(ProcessId()) + "] " + call_ + ": " + text) + "\n";
  if (!callersStandardError_) WriteToStandardError(line);
  if (file_ != kNoFile) WriteToFile(line);
}

void SysopLog::ToStandardErrorOnly(const std::string& text) {
  if (!callersStandardError_) WriteToStandardError(text);
}

}  // namespace door
