#include "platform/emulated/typed_keys.h"

namespace emulated {

void TypedKeys::Type(Key key, KeyRoute route) {
  if (route == KeyRoute::kIntoKeyBuffer) {
    if (held_.empty()) PushKey(key);
  } else if (held_.size() < limit_) {
    held_.push_back(key);
  }
}

bool TypedKeys::FeedKeyBuffer() {
  bool fed = false;
  while (!held_.empty() && PushKey(held_.front())) {
    held_.pop_front();
    fed = true;
  }
  return fed;
}

}  // namespace emulated
