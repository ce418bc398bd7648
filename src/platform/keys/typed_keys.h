// Keys as a live front end receives them. A key typed while the program pauses
// meets the PC's key buffer as a key typed on a PC does: it goes in while the
// buffer has room and is lost once its 15 are full. Keys that come while a key
// is awaited, pasted text and type-ahead are held instead, and fed to the buffer
// as the program takes them, so that a paste longer than the buffer arrives
// whole. Held keys were typed first and keep their turn.
#pragma once
#include <stddef.h>

#include <deque>

#include "platform/emulated/machine.h"

namespace keys {

using emulated::Key;

// Where a typed key goes.
enum class KeyRoute {
  kHold,           // held, and fed to the buffer as the program takes keys
  kIntoKeyBuffer,  // into the BIOS buffer behind the held keys, lost when it is full
};

class TypedKeys {
 public:
  // More held keys than this are dropped.
  explicit TypedKeys(size_t limit) : limit_(limit) {}

  void Type(Key key, KeyRoute route);
  // Moves held keys into the BIOS buffer while it has room; true when any moved.
  bool FeedKeyBuffer();

 private:
  size_t limit_;
  std::deque<Key> held_;
};

}  // namespace keys
