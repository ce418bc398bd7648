// morvisk on a pseudo-terminal as a job would run under a shell: in a process
// group of its own, in the foreground of the terminal, below a small "shell"
// process in the same session, so that a stop really stops it (the kernel
// ignores stops in orphaned groups). The terminal's other side is a terminal
// model (TerminalScreen) that sees every byte as it comes and answers queries as
// its kind of terminal does.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/terminal_screen.h"
#include "support/waits.h"

namespace test_support {

struct PtyOptions {
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "COLORTERM=truecolor"};
  int columns = 100, rows = 30;
  TerminalScreen::Palette palette = TerminalScreen::Palette::kXterm;
  // False: a terminal that answers no query at all, as a plain serial line.
  bool answers = true;
};

class PtySession {
 public:
  // Starts program (no arguments) in folder.
  PtySession(const std::string& program, const std::string& folder, const PtyOptions& options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return job_ > 0; }
  pid_t job() const { return job_; }
  const std::string& sttyBefore() const { return before_; }

  // The terminal's modes as stty -g prints them, read through the terminal itself.
  std::string Stty() const;
  void Type(const std::string& bytes);
  // The foreground job gets SIGWINCH.
  void Resize(unsigned short columns, unsigned short rows);

  // The shell's reports: 'S' stopped, 'C' continued, 'E' ended (the status).
  bool NextEvent(char* event, WaitClock::duration timeout);
  // Waits for the job to end; its status, or -1 when it did not end in time.
  int WaitForEnd(WaitClock::duration timeout);

  std::string Output() const;
  // Waits until what the terminal has shown so far satisfies shown.
  bool WaitForOutput(const std::function<bool(const std::string&)>& shown, WaitClock::duration timeout);
  // Waits until the model's screen satisfies shown.
  ::testing::AssertionResult WaitForScreen(const std::string& what,
                                           const std::function<bool(const TerminalScreen&)>& shown);
  // Calls look with the model as it is now.
  void LookAtScreen(const std::function<void(const TerminalScreen&)>& look);
  // The program has read everything typed: nothing waits in the terminal.
  bool InputTaken() const;
  // Once the job has ended, or stopped, its last bytes may still be on their way
  // through the terminal: a line written after them through the terminal itself
  // comes out after them, so once it is read, so is everything the job wrote.
  ::testing::AssertionResult Drain();

 private:
  [[noreturn]] void RunShell(const std::string& program, const std::string& folder, int report,
                             const std::vector<std::string>& environment);
  void Model(const std::string& bytes);

  int master_ = -1, slave_ = -1, report_ = -1;
  bool answers_ = true;
  pid_t shell_ = -1, job_ = -1, jobPid_ = -1;
  int status_ = -1;
  std::string before_;
  mutable std::mutex modelMutex_;
  TerminalScreen screen_;
  std::unique_ptr<OutputReader> output_;
};

}  // namespace test_support
