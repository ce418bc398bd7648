// Where the live host shows the PC: an ANSI terminal over a connection
// (ansi_screen.h), or a console's cells. The host decides when a frame is due;
// the screen decides how it looks there.
#pragma once
#include <string>

#include "platform/emulated/machine.h"
#include "platform/host/wait_handle.h"

namespace host {

class Screen {
 public:
  virtual ~Screen() = default;
  // The size it has now; false when it cannot say. The host asks after each
  // input and gives a new size to Resize.
  virtual bool Size(int* columns, int* rows) = 0;
  virtual void Resize(int columns, int rows) = 0;
  // Shows pc's screen as it is now (its cursor when showCursor, a bell when
  // bell); false once the other side is gone.
  virtual bool Render(const emulated::Machine& pc, bool showCursor, bool bell) = 0;
  // The next frame draws every cell: what was shown may be lost.
  virtual void Invalidate() = 0;
  // A line over the row'th row of the PC's screen as shown (1 the top), until
  // Uncover(row) gives that row back to the next frame; false once gone.
  virtual bool ShowNotice(int row, const std::string& text) = 0;
  virtual void Uncover(int row) = 0;
  // A slow link: output still waits to go out, so no new frame until it has and
  // a slow link drops frames rather than queueing them. Output is waited on for
  // room meanwhile and Flush writes what fits; false once the other side is gone.
  virtual bool Behind() const { return false; }
  virtual WaitHandle Output() const { return {}; }
  virtual bool Flush() { return true; }
  // Around a stop (Ctrl-Z): the screen given back, and taken again.
  virtual void GiveBack() {}
  virtual void Retake() {}
};

}  // namespace host
