#include "platform/door/call_limits.h"

namespace door {

void CallLimits::KeyTyped(host::TimePoint now) {
  lastKey_ = now;
  idleNoticeShown_ = false;
}

host::LimitVerdict CallLimits::Check(host::TimePoint now) {
  if (settings_.timeLimited && now - started_ >= settings_.timeLeft)
    return {settings_.timeNotice, host::CallEnding::kTimeUp};
  if (settings_.idleNotice.count() == 0) return {};
  if (!idleNoticeShown_ && now - lastKey_ >= settings_.idleNotice) {
    idleNoticeShown_ = true;
    idleNoticeShownAt_ = now;
    return {settings_.idleText, host::CallEnding::kNone};
  }
  // The caller has the whole of idleEnd to answer the notice, however late it came.
  if (idleNoticeShown_ && now - idleNoticeShownAt_ >= settings_.idleEnd)
    return {settings_.idleEndNotice, host::CallEnding::kIdle};
  return {};
}

host::TimePoint CallLimits::NextCheck() const {
  host::TimePoint next = host::TimePoint::max();
  if (settings_.timeLimited) next = started_ + settings_.timeLeft;
  if (settings_.idleNotice.count() > 0) {
    const host::TimePoint idle = idleNoticeShown_ ? idleNoticeShownAt_ + settings_.idleEnd : lastKey_ + settings_.idleNotice;
    if (idle < next) next = idle;
  }
  return next;
}

}  // namespace door
