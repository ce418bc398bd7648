// The caller's terminal's answers to the door's questions at the start of a call:
//   ESC [ row ; column R     the cursor report (asked with ESC [ 6 n)
//   ESC [ < n ; n ... c      the device attributes of CTerm (asked with ESC [ < c);
//                            a 3 among them says the palette can be set
// Everything else (keys typed meanwhile) passes through unchanged and in order.
// Pure: bytes in, bytes and answers out, whatever the splits.
#pragma once
#include <stddef.h>

#include <string>

namespace door {

class ReplyScanner {
 public:
  // Appends the bytes that are no answer to passed.
  void Feed(const char* bytes, size_t length, std::string& passed);
  // Nothing more comes: an unfinished sequence passes as it is.
  void Finish(std::string& passed);

  bool HasCursorReport() const { return cursorRow_ > 0; }
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  bool HasAttributes() const { return attributes_; }
  bool SettablePalette() const { return palette_; }

 private:
  void Sequence(std::string& passed);

  std::string sequence_;  // an escape sequence so far, Escape included
  int cursorRow_ = 0, cursorColumn_ = 0;
  bool attributes_ = false, palette_ = false;
};

}  // namespace door
