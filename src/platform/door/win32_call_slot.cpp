// The board's places for calls at once on Windows: not there yet, so a board
// that asks for them is told so, before any caller is taken in.
#include "platform/door/call_slot.h"

namespace door {

CallSlot::~CallSlot() = default;

bool CallSlot::Take(int, int, std::string* reason) {
  *reason = "--most-calls is not available in the Windows door";
  return false;
}

}  // namespace door
