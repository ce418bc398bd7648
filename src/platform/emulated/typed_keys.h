// Keys as a live front end receives them: typed while the program pauses they go
// straight into the PC's key buffer, and as on a PC those past its 15 are lost;
// keys read while a key is awaited, and pasted text, are held and fed to the
// buffer as the program takes them.
#pragma once
#include <stddef.h>

#include <deque>

#include "platform/emulated/machine.h"

namespace emulated {

// Where a typed key goes.
enum class KeyRoute {
  kHold,           // held, and fed to the buffer as the program takes keys
  kIntoKeyBuffer,  // straight into the BIOS buffer, as a key typed on a PC
};

class TypedKeys {
 public:
  // More held keys than this are dropped.
  explicit TypedKeys(size_t limit) : limit_(limit) {}

  // kIntoKeyBuffer: typed during a pause, so straight into the BIOS buffer (behind
  // any held keys, which keep their turn).
  void Type(Key key, KeyRoute route);
  // Moves held keys into the BIOS buffer while it has room; true when any moved.
  bool FeedKeyBuffer();

 private:
  size_t limit_;
  std::deque<Key> held_;
};

}  // namespace emulated
