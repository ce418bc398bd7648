// The door itself, started as a BBS starts a socket door, with a model of the
// caller's terminal on the other end of the socket (CTerm at 80x24 and 80x25,
// with and without a settable palette, and fTelnet): the model answers the
// door's questions, the keys are typed once the form waits, and the screen at the
// end is morvisk-replay's after the same keys, cell for cell and colour for
// colour, with no scroll ever and the terminal left sane.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/ansi_bbs_screen.h"
#include "support/ansi_bbs_terminal.h"
#include "support/replay_run.h"
#include "support/scripts.h"

namespace {

using test_support::AnsiBbsTerminal;
using Style = AnsiBbsTerminal::Style;
using Clock = std::chrono::steady_clock;

// The example cut short in the coder's language field, with the form on the screen.
std::string CutShort(const std::string& keys) { return keys.substr(0, keys.find("nnyas") + 5); }

struct Caller {
  const char* name;
  Style style;
  int rows;
  bool palette;
};

const Caller kCallers[] = {
    {"syncterm_80x24", Style::kCterm, 24, true},
    {"syncterm_80x25", Style::kCterm, 25, true},
    {"syncterm_text_mode_80x24", Style::kCterm, 24, false},
    {"ftelnet_80x24", Style::kFtelnet, 24, false},
};

void PrintTo(const Caller& c, std::ostream* out) { *out << c.name; }

// One call: the door on a socket, the model at our end.
class Call {
 public:
  Call(const Caller& caller, const std::string& folder)
      : model_(caller.style, 80, caller.rows, caller.palette) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    ours_ = pair[0];
    const std::string drop = folder + "/door32.sys";
    door_ = fork();
    if (door_ == 0) {
      const int socket = dup(pair[1]);  // without close-on-exec, as a host hands it over
      test_support::WriteFile(drop, "2\r\n" + std::to_string(socket) +
                                        "\r\n38400\r\nTest BBS\r\n1\r\nJane Doe\r\nSample\r\n50\r\n60\r\n1\r\n1\r\n");
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execl(MORVISK_TERMINAL, "morvisk", "--door", drop.c_str(), "--dir", folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[1]);
  }

  ~Call() {
    if (door_ > 0 && !ended_) {
      kill(door_, SIGKILL);
      waitpid(door_, nullptr, 0);
    }
    if (ours_ >= 0) close(ours_);
  }

  // Passes what the door sends to the model and the model's answers back, until
  // done() or the door closes the socket; false at the ceiling.
  template <typename Done>
  bool Until(Done done, std::chrono::seconds ceiling = std::chrono::seconds(60)) {
    const Clock::time_point end = Clock::now() + ceiling;
    while (!done()) {
      if (closed_ || Clock::now() > end) return done();
      struct pollfd fd = {ours_, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char bytes[4096];
      const ssize_t length = read(ours_, bytes, sizeof bytes);
      if (length <= 0) {
        closed_ = true;
        continue;
      }
      model_.Write(std::string(bytes, static_cast<size_t>(length)));
      Type(model_.TakeAnswers());
    }
    return true;
  }

  void Type(const std::string& keys) {
    if (!keys.empty() && write(ours_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      ADD_FAILURE() << "cannot type";
  }

  // The door's exit status, once the socket has closed.
  int Status() {
    int status = 0;
    waitpid(door_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t door() const { return door_; }
  bool closed() const { return closed_; }
  const AnsiBbsTerminal& model() const { return model_; }

 private:
  AnsiBbsTerminal model_;
  int ours_ = -1;
  pid_t door_ = -1;
  bool closed_ = false, ended_ = false;
};

class DoorOnModel : public testing::TestWithParam<Caller> {};

TEST_P(DoorOnModel, CompleteAndCutShortRunsEndAsTheReplayDoes) {
  const Caller& caller = GetParam();
  struct Run {
    std::string keys;  // as a BBS terminal sends them: Enter is CR
    std::string script;
    int status;  // the door's
  };
  const std::string typed = test_support::ExampleTyped(), script = test_support::ExampleRun();
  // A complete run's last key leaves the closing screen, which a door keeps.
  const Run runs[] = {{typed + " ", script, 0}, {CutShort(typed), CutShort(script), 129}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.script);
    test_support::ScratchDir folder, replayFolder;
    const test_support::ReplayResult replay = test_support::RunReplay(run.script, replayFolder);
    ASSERT_TRUE(replay.dumped);
    Call call(caller, folder.path());
    ASSERT_GT(call.door(), 0);
    // The form waits for its first key once the cursor shows.
    ASSERT_TRUE(call.Until([&] { return call.model().CursorVisible(); })) << "the form never waited for a key";
    call.Type(run.keys);
    if (run.status == 129) {
      // Cut short: once the screen is the replay's, the caller hangs up.
      const test_support::PcScreen want = test_support::FromDump(replay.dump);
      ASSERT_TRUE(call.Until([&] { return test_support::Compare(call.model(), want, caller.palette).empty(); }))
          << test_support::Compare(call.model(), want, caller.palette);
      kill(call.door(), SIGHUP);
    }
    ASSERT_TRUE(call.Until([&] { return call.closed(); })) << "the door never ended";
    EXPECT_EQ(call.Status(), run.status);
    const AnsiBbsTerminal& model = call.model();
    EXPECT_EQ(test_support::Compare(model, test_support::FromDump(replay.dump), caller.palette), "");
    EXPECT_EQ(test_support::Trouble(model), "");
    EXPECT_TRUE(model.PaletteIsDefault());
    EXPECT_TRUE(model.CursorVisible());
    EXPECT_FALSE(model.Bold() || model.Blinking());
    EXPECT_EQ(model.CursorColumn(), 1);
    if (run.status == 0) {
      EXPECT_EQ(test_support::ReadFile(folder.File("ab-app.nfo")), test_support::ExampleFile());
    } else {
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"door32.sys"});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Callers, DoorOnModel, testing::ValuesIn(kCallers),
                         [](const testing::TestParamInfo<Caller>& param) { return std::string(param.param.name); });

}  // namespace
