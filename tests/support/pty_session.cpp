#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_run.h"

namespace test_support {

namespace {

// A device control string, which a terminal (and the model) shows nothing of.
const char kMark[] = "\x1bP<the test's mark after the run>\x1b\\";

}  // namespace

PtySession::PtySession(const std::string& program, const std::string& folder, const PtyOptions& options)
    : screen_(options.columns, options.rows, true, options.palette) {
  answers_ = options.answers;
  winsize size = {static_cast<unsigned short>(options.rows), static_cast<unsigned short>(options.columns), 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // The terminal must be read all the time, or the program blocks on its frames.
  output_ = std::make_unique<OutputReader>(master_, [this](const std::string& bytes) { Model(bytes); });
  before_ = Stty();
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return;
  shell_ = fork();
  if (shell_ == 0) RunShell(program, folder, report[1], options.environment);
  close(report[1]);
  report_ = report[0];
  char event = 0;
  if (NextEvent(&event, kWaitCeiling) && event == 'P') job_ = jobPid_;
}

PtySession::~PtySession() {
  if (job_ > 0) {
    kill(job_, SIGKILL);
    kill(job_, SIGCONT);
  }
  if (shell_ > 0) waitpid(shell_, nullptr, 0);
  output_.reset();
  for (int fd : {master_, slave_, report_})
    if (fd >= 0) close(fd);
}

// On the reader's thread: the model sees the bytes and answers at once, as a
// terminal does.
void PtySession::Model(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(modelMutex_);
  screen_.Write(bytes);
  const std::string answers = screen_.TakeAnswers();
  if (answers_ && !answers.empty() && write(master_, answers.data(), answers.size()) < 0) {
  }
}

std::string PtySession::Stty() const {
  return RunChild({"/bin/stty", "-g"}, [this] { dup2(slave_, 0); }).standardOutput;
}

void PtySession::Type(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "cannot type";
}

void PtySession::Resize(unsigned short columns, unsigned short rows) {
  winsize size = {rows, columns, 0, 0};
  ioctl(master_, TIOCSWINSZ, &size);
}

bool PtySession::NextEvent(char* event, WaitClock::duration timeout) {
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

int PtySession::WaitForEnd(WaitClock::duration timeout) {
  const WaitClock::time_point until = WaitClock::now() + timeout;
  char event = 0;
  while (WaitClock::now() < until)
    if (NextEvent(&event, until - WaitClock::now()) && event == 'E') {
      job_ = -1;
      return status_;
    }
  return -1;
}

std::string PtySession::Output() const { return output_ ? output_->Text() : std::string(); }

bool PtySession::WaitForOutput(const std::function<bool(const std::string&)>& shown, WaitClock::duration timeout) {
  return output_ && output_->WaitFor("the output", shown, timeout);
}

::testing::AssertionResult PtySession::WaitForScreen(const std::string& what,
                                                     const std::function<bool(const TerminalScreen&)>& shown) {
  if (!output_) return ::testing::AssertionFailure() << "no terminal";
  return output_->WaitFor(what, [&](const std::string&) {
    std::lock_guard<std::mutex> lock(modelMutex_);
    return shown(screen_);
  });
}

void PtySession::LookAtScreen(const std::function<void(const TerminalScreen&)>& look) {
  std::lock_guard<std::mutex> lock(modelMutex_);
  look(screen_);
}

bool PtySession::InputTaken() const {
  int waiting = 0;
  return ioctl(slave_, FIONREAD, &waiting) == 0 && waiting == 0;
}

::testing::AssertionResult PtySession::Drain() {
  // Looked for only after what was read so far: an earlier drain's mark is
  // already there, and finding it would not wait for what came since.
  const size_t from = output_->Text().size();
  if (write(slave_, kMark, sizeof kMark - 1) < 0) return ::testing::AssertionFailure() << "cannot write the mark";
  return output_->WaitForText(kMark, from);
}

void PtySession::RunShell(const std::string& program, const std::string& folder, int report,
                          const std::vector<std::string>& environment) {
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
    std::vector<char*> env;
    for (const std::string& each : environment) env.push_back(const_cast<char*>(each.c_str()));
    env.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(argv[0], argv, env.data());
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
    if (WIFSTOPPED(status))
      tell('S', WSTOPSIG(status));
    else if (WIFCONTINUED(status))
      tell('C', 0);
    else {
      tell('E', WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      _exit(0);
    }
  }
}

}  // namespace test_support
