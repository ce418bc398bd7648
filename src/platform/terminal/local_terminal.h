// The user's own terminal as the live host's connection.
#pragma once
#include <string>

#include "platform/host/connection.h"

namespace terminal {

// The user's terminal on standard input and output, with the modes of terminal.h.
class LocalTerminal : public host::Connection {
 public:
  host::WaitHandle Input() const override;
  bool Read(std::string& bytes) override;
  bool Send(const std::string& bytes) override;
  bool Size(int* columns, int* rows) override;
  void GiveBack() override;
  void Retake() override;
};

}  // namespace terminal
