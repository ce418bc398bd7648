// morvisk on a pseudo-terminal under signals: window-size storms while a fade runs,
// a stop and a continue during a wipe, Ctrl-C during a fade, SIGTERM while a key
// sequence is half decoded. Each time the terminal's modes must come back as they
// were (stty -g the same) and the run must go on correctly or end with its status.
//
// morvisk runs as a job would under a shell: in a process group of its own, in the
// foreground of the terminal, below a small "shell" process in the same session,
// so that a stop really stops it (the kernel ignores stops in orphaned groups).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "hardening/child_run.h"
#include "support/scripts.h"
#include "support/waits.h"

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// The example run's keys as a terminal sends them.
const char kExampleKeys[] = "Sample\r17\rab\rNorway\rJane Doe\r\r\r\rnnyasm\rdemos\r10\rnn";

class Session {
 public:
  explicit Session(const std::string& folder) {
    winsize size = {30, 100, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // The terminal must be read all the time, or the program blocks on its frames.
    output_ = std::make_unique<test_support::OutputReader>(master_);
    before_ = Stty();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return;
    shell_ = fork();
    if (shell_ == 0) RunShell(folder, report[1]);
    close(report[1]);
    report_ = report[0];
    char event = 0;
    if (NextEvent(&event, 5s) && event == 'P') job_ = jobPid_;
  }

  ~Session() {
    if (job_ > 0) kill(job_, SIGKILL);
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    output_.reset();
    for (int fd : {master_, slave_, report_})
      if (fd >= 0) close(fd);
  }

  bool started() const { return job_ > 0; }
  pid_t job() const { return job_; }
  const std::string& sttyBefore() const { return before_; }

  // The terminal's modes as stty -g prints them, read through the terminal itself.
  std::string Stty() const {
    hardening::ChildResult result = hardening::RunChild({"/bin/stty", "-g"}, [this] { dup2(slave_, 0); });
    return result.standardOutput;
  }

  void Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot type";
  }
  void Resize(unsigned short columns, unsigned short rows) {
    winsize size = {rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);  // the foreground job gets SIGWINCH
  }

  // The shell's reports: 'S' stopped, 'C' continued, 'E' ended (status()).
  bool NextEvent(char* event, Clock::duration timeout) {
    pollfd fd = {report_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count())) <= 0)
      return false;
    int words[2];
    if (read(report_, words, sizeof words) != sizeof words) return false;
    *event = static_cast<char>(words[0]);
    if (*event == 'P') jobPid_ = words[1];
    if (*event == 'E') status_ = words[1];
    return true;
  }
  // Waits for the job to end; its status, or -1 when it did not end in time.
  int WaitForEnd(Clock::duration timeout) {
    const Clock::time_point until = Clock::now() + timeout;
    char event = 0;
    while (Clock::now() < until)
      if (NextEvent(&event, until - Clock::now()) && event == 'E') {
        job_ = -1;
        return status_;
      }
    return -1;
  }

  std::string Output() const { return output_ ? output_->Text() : std::string(); }
  // Waits until what the terminal has shown so far satisfies shown.
  template <typename Predicate>
  bool WaitForOutput(Predicate shown, Clock::duration timeout) {
    return output_ && output_->WaitFor("the output", shown, timeout);
  }

 private:
  // The child: a session on the terminal, morvisk a job in the foreground.
  [[noreturn]] void RunShell(const std::string& folder, int report) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(slave_, getpid());
      signal(SIGTTOU, SIG_DFL);
      for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
      if (chdir(folder.c_str()) != 0) _exit(97);
      char* const argv[] = {const_cast<char*>(MORVISK_TERMINAL), nullptr};
      char* const env[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>("LANG=C.UTF-8"),
                           const_cast<char*>("COLORTERM=truecolor"), nullptr};
      execve(argv[0], argv, env);
      _exit(98);
    }
    setpgid(job, job);
    auto tell = [report](int event, int value) {
      const int words[2] = {event, value};
      if (write(report, words, sizeof words) < 0) _exit(96);
    };
    tell('P', job);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) _exit(95);
      if (WIFSTOPPED(status)) tell('S', WSTOPSIG(status));
      else if (WIFCONTINUED(status)) tell('C', 0);
      else {
        tell('E', WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        _exit(0);
      }
    }
  }

  int master_ = -1, slave_ = -1, report_ = -1;
  pid_t shell_ = -1, job_ = -1, jobPid_ = -1;
  int status_ = -1;
  std::string before_;
  std::unique_ptr<test_support::OutputReader> output_;
};

// The program has waited for a key since it last took the terminal: only a key
// wait shows the cursor. Keys typed before, during the opening wipe and fades,
// go into the PC's key buffer, which holds 15.
bool WaitsForAKey(const std::string& output) {
  const size_t taken = output.rfind("\x1b[?1049h");
  return taken != std::string::npos && output.find("\x1b[?25h", taken) != std::string::npos;
}

// The alternate screen was left after it was last entered.
void ExpectTerminalGivenBack(Session& session) {
  EXPECT_EQ(session.Stty(), session.sttyBefore());
  const std::string output = session.Output();
  const size_t entered = output.rfind("\x1b[?1049h"), left = output.rfind("\x1b[?1049l");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  EXPECT_GT(left, entered);
}

class TerminalSignals : public ::testing::Test {
 protected:
  hardening::Scratch folder_;
};

// The wipe runs for about a second from the start, the first fades right after it:
// resize and SIGWINCH all through them, then answer the form. The run completes
// with the example's file.
TEST_F(TerminalSignals, WindowSizeStormsWhileFadesRun) {
  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  const Clock::time_point start = Clock::now();
  for (int i = 0; Clock::now() - start < 1800ms; ++i) {
    session.Resize(i % 2 ? 100 : 84, i % 3 ? 30 : 26);
    kill(session.job(), SIGWINCH);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(session.WaitForOutput(WaitsForAKey, 20s)) << "the program never waits for a key";
  session.Type(kExampleKeys);
  // The closing fades run right after the last key: storm through them too.
  const Clock::time_point typed = Clock::now();
  while (Clock::now() - typed < 600ms) {
    kill(session.job(), SIGWINCH);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(session.WaitForEnd(20s), 0);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(hardening::ReadFile(folder_.File("ab-app.nfo")), test_support::ExampleFile());
}

// Ctrl-Z half way through the first wipe: while stopped, the terminal is the
// user's; continued, the run goes on, keeps what is typed, and completes.
TEST_F(TerminalSignals, StopAndContinueDuringAWipe) {
  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  std::this_thread::sleep_for(400ms);
  kill(session.job(), SIGTSTP);
  char event = 0;
  ASSERT_TRUE(session.NextEvent(&event, 5s));
  ASSERT_EQ(event, 'S');
  EXPECT_EQ(session.Stty(), session.sttyBefore()) << "the terminal is not given back while stopped";
  std::this_thread::sleep_for(300ms);
  kill(session.job(), SIGCONT);
  ASSERT_TRUE(session.NextEvent(&event, 5s));
  EXPECT_EQ(event, 'C');
  // The wipe goes on for a while yet: keys typed now go into the PC's buffer, as
  // many as it holds, and a stray SIGCONT, with no stop before it, must not lose them.
  const std::string keys = kExampleKeys;
  const size_t typedAhead = 13;  // the first three answers: the key buffer holds 15
  session.Type(keys.substr(0, typedAhead));
  std::this_thread::sleep_for(100ms);
  kill(session.job(), SIGCONT);
  // Then the rest, once those are used up.
  EXPECT_TRUE(session.WaitForOutput(WaitsForAKey, 20s)) << "the program never waits for a key";
  session.Type(keys.substr(typedAhead));
  EXPECT_EQ(session.WaitForEnd(20s), 0);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(hardening::ReadFile(folder_.File("ab-app.nfo")), test_support::ExampleFile());
}

// The last key starts the closing fade-out at once; Ctrl-C comes inside it. A
// break is acted on at the next console write, so the run ends with 255 and ^C.
TEST_F(TerminalSignals, CtrlCDuringAFade) {
  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  std::string keys = kExampleKeys;
  const char last = keys.back();
  keys.pop_back();
  ASSERT_TRUE(session.WaitForOutput(WaitsForAKey, 20s)) << "the program never waits for a key";
  session.Type(keys);
  std::this_thread::sleep_for(2000ms);  // the form is up and every field but the last answered
  session.Type(std::string(1, last));
  std::this_thread::sleep_for(5ms);
  kill(session.job(), SIGINT);
  EXPECT_EQ(session.WaitForEnd(20s), 255);
  ExpectTerminalGivenBack(session);
  const std::string output = session.Output();
  EXPECT_NE(output.find("^C", output.rfind("\x1b[?1049l")), std::string::npos) << "no ^C after the terminal is back";
}

// SIGTERM while the decoder holds half a cursor key: the run ends at once as the
// signal asks, the terminal back first.
TEST_F(TerminalSignals, TermWhileAKeyIsBeingDecoded) {
  Session session(folder_.path());
  ASSERT_TRUE(session.started());
  std::this_thread::sleep_for(1500ms);  // at the first field
  session.Type("Sam\x1b[1;5");
  std::this_thread::sleep_for(2ms);
  kill(session.job(), SIGTERM);
  EXPECT_EQ(session.WaitForEnd(10s), 128 + SIGTERM);
  ExpectTerminalGivenBack(session);
  EXPECT_EQ(hardening::FolderNames(folder_.path()), std::vector<std::string>{});
}

}  // namespace
