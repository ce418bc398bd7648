// A screen and a key source of the tests' own, as a console's would be: the
// screen writes down what the host asks of it, and the keys are the link's bytes
// one key each, with no sequences and so nothing pending.
#pragma once
#include <string>
#include <vector>

#include "host/scripted_system.h"
#include "platform/host/key_source.h"
#include "platform/host/screen.h"

namespace hosttest {

class RecordingScreen : public host::Screen {
 public:
  explicit RecordingScreen(ScriptedLink& link) : link_(link) {}

  bool Size(int* columns, int* rows) override { return link_.Size(columns, rows); }
  void Resize(int columns, int rows) override;
  bool Render(const emulated::Machine& pc, bool showCursor, bool bell) override;
  void Invalidate() override { Note("anew"); }
  bool ShowNotice(int row, const std::string& text) override;
  void Uncover(int row) override { Note("uncover " + std::to_string(row)); }
  void GiveBack() override { Note("give-back"); }
  void Retake() override { Note("retake"); }

  // Each call as "what@ms", with a space after each.
  std::string log;

 private:
  void Note(const std::string& what);
  ScriptedLink& link_;
};

class RecordingKeys : public host::KeySource {
 public:
  explicit RecordingKeys(ScriptedLink& link) : link_(link) {}
  host::WaitHandle Input() const override { return link_.Input(); }
  bool Read(std::vector<host::ArrivedKey>& keys, bool* arrived) override;
  bool InputEnded() const override { return link_.InputEnded(); }

 private:
  ScriptedLink& link_;
};

}  // namespace hosttest
