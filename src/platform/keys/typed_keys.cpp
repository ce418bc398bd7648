#include "platform/keys/typed_keys.h"

namespace keys {

using emulated::PushKey;

void TypedKeys::Type(Key key, KeyRoute route) {
  if (route == KeyRoute::kHold) {
    if (held_.size() < limit_) held_.push_back(key);
    return;
  }
  // The held keys go first; any still held after that have filled the buffer,
  // and then this key is lost, as a key typed into a full buffer is.
  FeedKeyBuffer();
  PushKey(key);
}

bool TypedKeys::FeedKeyBuffer() {
  bool fed = false;
  while (!held_.empty() && PushKey(held_.front())) {
    held_.pop_front();
    fed = true;
  }
  return fed;
}

}  // namespace keys
