// The live host's screen and key source in the Windows console: the PC's cells
// as console cells (console.h's Show), keys from the console's input events.
#pragma once
#include <string>
#include <vector>

#include "platform/host/key_source.h"
#include "platform/host/screen.h"

namespace console {

class ConsoleScreen : public host::Screen {
 public:
  bool Size(int* columns, int* rows) override;
  // A new size is shown whole, as after a resize event.
  void Resize(int, int) override;
  bool Render(const emulated::Machine& pc, bool showCursor, bool bell) override;
  void Invalidate() override;
  // Notices are a door's limits', which a console's run has none of.
  bool ShowNotice(int, const std::string&) override { return true; }
  void Uncover(int) override {}
};

class ConsoleKeys : public host::KeySource {
 public:
  host::WaitHandle Input() const override;
  bool Read(std::vector<host::ArrivedKey>& keys, bool* arrived) override;

 private:
  std::vector<emulated::Key> read_;
};

}  // namespace console
