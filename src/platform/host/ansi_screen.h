// The PC shown on an ANSI terminal at the other end of a connection: the frame
// renderer's bytes, sent as they are.
#pragma once
#include <string>

#include "platform/ansi/frame_renderer.h"
#include "platform/host/connection.h"
#include "platform/host/screen.h"

namespace host {

class AnsiScreen : public Screen {
 public:
  AnsiScreen(ansi::FrameRenderer& renderer, Connection& connection) : renderer_(renderer), connection_(connection) {}

  bool Size(int* columns, int* rows) override { return connection_.Size(columns, rows); }
  void Resize(int columns, int rows) override { renderer_.Resize(columns, rows); }
  bool Render(const emulated::Machine& pc, bool showCursor, bool bell) override;
  void Invalidate() override { renderer_.Invalidate(); }
  bool ShowNotice(int row, const std::string& text) override;
  void Uncover(int row) override { renderer_.Overwritten(row); }
  bool Behind() const override { return connection_.Behind(); }
  WaitHandle Output() const override { return connection_.Output(); }
  bool Flush() override { return connection_.Flush(); }
  void GiveBack() override { connection_.GiveBack(); }
  void Retake() override { connection_.Retake(); }

 private:
  ansi::FrameRenderer& renderer_;
  Connection& connection_;
  std::string frame_;
};

}  // namespace host
