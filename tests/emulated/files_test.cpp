// Where the emulated PC's file lands in the run folder: replacing an earlier file
// (one person's folder) or beside it under the first free numbered name (a folder
// many callers share, runs at once among them), never through a symbolic link, and
// with a temporary name until it is complete, which a killed run's successor removes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/emulated/internal.h"
#include "platform/emulated/machine.h"
#include "platform/files/run_folder.h"
#include "platform/platform.h"
#include "support/replay_run.h"
#include "support/scripts.h"
#include "support/test_host.h"
#include "support/test_pc.h"

using namespace test_support;
using emulated::FilePlacement;

namespace {

// The keys of a complete run with this abbreviation and handle, as the PC gets them.
std::string RunKeys(const std::string& abbreviation, const std::string& handle) {
  std::string script = AnswerAll(
      [&](int answer) { return answer == 3 ? abbreviation : answer == 1 ? handle : std::string(); },
      [](int) { return std::string("n"); });
  std::string keys;
  for (size_t at = 0; at < script.size(); ++at) {
    if (script.compare(at, 7, "<Enter>") == 0) {
      keys += '\r';
      at += 6;
    } else {
      keys += script[at];
    }
  }
  return keys;
}

// One whole run in the folder; its status, and the name it wrote in *written.
int RunInFolder(const ScratchDir& dir, FilePlacement placement, const std::string& abbreviation, const std::string& handle,
        std::string* written = nullptr) {
  files::RunFolder runFolder;
  runFolder.Open(dir.path());
  emulated::ResetMachine(test_support::PC);
  TestHost host;
  host.Type(RunKeys(abbreviation, handle));
  const int status = emulated::RunProgramOnEmulatedPC(test_support::PC, host, runFolder, placement);
  if (written != nullptr) *written = emulated::WrittenFileName();
  return status;
}

bool Holds(const std::string& file, const std::string& handle) {
  return ReadFile(file).find("Handle.....: " + handle + "\r\n") != std::string::npos;
}

// Runs one after another: each applicant's file whole under its own name beside,
// the last one's alone when replacing; whatever sits at the name stays as it was.
TEST(RunFolder, EachPlacementOneRunAfterAnother) {
  const struct {
    const char* name;
    FilePlacement placement;
    const char* before;  // "": nothing; "link": a symbolic link to a file outside; "folder"
    std::vector<std::string> abbreviations;
    std::vector<std::string> expected;  // the names written, in order
  } cases[] = {
      {"beside, the same abbreviation three times", FilePlacement::kBesideEarlier, "", {"ab", "ab", "ab"},
       {"ab-app.nfo", "ab-app.2.nfo", "ab-app.3.nfo"}},
      {"beside, two blank abbreviations", FilePlacement::kBesideEarlier, "", {"", ""}, {"-app.nfo", "-app.2.nfo"}},
      {"beside, other abbreviations keep their own names", FilePlacement::kBesideEarlier, "", {"ab", "cd", "ab"},
       {"ab-app.nfo", "cd-app.nfo", "ab-app.2.nfo"}},
      {"beside, a link at the name is a name taken", FilePlacement::kBesideEarlier, "link", {"ab"}, {"ab-app.2.nfo"}},
      {"beside, a folder at the name is a name taken", FilePlacement::kBesideEarlier, "folder", {"ab"},
       {"ab-app.2.nfo"}},
      {"replacing, the same abbreviation twice", FilePlacement::kReplaceEarlier, "", {"ab", "ab"},
       {"ab-app.nfo", "ab-app.nfo"}},
      {"replacing, a link at the name is replaced, not written through", FilePlacement::kReplaceEarlier, "link", {"ab"},
       {"ab-app.nfo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir, outside;
    const std::string kept = "a file outside the folder\r\n";
    WriteFile(outside.File("kept"), kept);
    if (std::string(c.before) == "link") {
      ASSERT_EQ(symlink(outside.File("kept").c_str(), dir.File("ab-app.nfo").c_str()), 0);
    } else if (std::string(c.before) == "folder") {
      ASSERT_EQ(mkdir(dir.File("ab-app.nfo").c_str(), 0755), 0);
    }
    for (size_t i = 0; i < c.abbreviations.size(); ++i) {
      std::string written;
      ASSERT_EQ(RunInFolder(dir, c.placement, c.abbreviations[i], "caller" + std::to_string(i), &written), 0);
      EXPECT_EQ(written, c.expected[i]);
      EXPECT_TRUE(Holds(dir.File(written), "caller" + std::to_string(i))) << ReadFile(dir.File(written));
    }
    // Beside, every file is still its own applicant's.
    if (c.placement == FilePlacement::kBesideEarlier) {
      for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_TRUE(Holds(dir.File(c.expected[i]), "caller" + std::to_string(i))) << c.expected[i];
    }
    EXPECT_EQ(ReadFile(outside.File("kept")), kept);
    if (std::string(c.before) == "link") {
      struct stat at;
      ASSERT_EQ(lstat(dir.File("ab-app.nfo").c_str(), &at), 0);
      EXPECT_EQ(S_ISLNK(at.st_mode), c.placement == FilePlacement::kBesideEarlier);
    }
  }
}

// Many runs at once into one folder, beside: each its own name, each file whole.
TEST(RunFolder, RunsAtOnceEachTakeANameOfTheirOwn) {
  constexpr int kRuns = 12;
  for (const std::string abbreviation : {"ab", ""}) {
    SCOPED_TRACE("abbreviation '" + abbreviation + "'");
    ScratchDir dir;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kRuns; ++i) {
      const pid_t child = fork();
      if (child == 0) {
        close(start[1]);
        char go;
        if (read(start[0], &go, 1) != 0) _exit(98);  // all start as the pipe closes
        _exit(RunInFolder(dir, FilePlacement::kBesideEarlier, abbreviation, "caller" + std::to_string(i)));
      }
      children.push_back(child);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::vector<std::string> names = dir.Names();
    ASSERT_EQ(names.size(), static_cast<size_t>(kRuns)) << testing::PrintToString(names);
    std::vector<bool> found(kRuns, false);
    for (const std::string& name : names)
      for (int i = 0; i < kRuns; ++i)
        if (Holds(dir.File(name), "caller" + std::to_string(i))) found[i] = true;
    for (int i = 0; i < kRuns; ++i) EXPECT_TRUE(found[i]) << "caller" << i << "'s application is lost";
    EXPECT_EQ(std::count(names.begin(), names.end(), abbreviation + "-app.nfo"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), abbreviation + "-app." + std::to_string(kRuns) + ".nfo"), 1);
  }
}

// A run killed while it writes (SIGKILL, which no clean-up sees) leaves its
// temporary file, the whole application in it. The next run in the folder removes
// it once it has not changed for a minute and its process is gone; a fresh one,
// or one whose process lives, stays.
TEST(RunFolder, TheNextRunRemovesWhatAKilledRunLeft) {
  ScratchDir dir;
  WriteFile(dir.File("ab-app.nfo"), "earlier\r\n");
  const auto killedWhileWriting = [&] {
    const pid_t child = fork();
    if (child == 0) {
      files::RunFolder runFolder;
      runFolder.Open(dir.path());
      TestHost host;
      emulated::Attach(test_support::PC, host, runFolder);
      const uint8_t name[] = "ab-app.nfo";
      CreateTextFile(name, 10);
      for (int i = 0; i < 20; ++i) WriteTextFile(name, 10);
      raise(SIGKILL);
      _exit(96);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child's status " << status;
    return ".morvisk-" + std::to_string(child) + "-0.tmp";
  };
  const auto age = [&](const std::string& name, int seconds) {
    const struct timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File(name).c_str(), times, 0), 0);
  };
  const std::string old = killedWhileWriting(), fresh = killedWhileWriting();
  ASSERT_TRUE(FileExists(dir.File(old)) && FileExists(dir.File(fresh))) << testing::PrintToString(dir.Names());
  age(old, 120);
  // A file of the pattern whose process is alive: this test's own.
  const std::string living = ".morvisk-" + std::to_string(getpid()) + "-7.tmp";
  WriteFile(dir.File(living), "another run's, still writing");
  age(living, 120);

  ASSERT_EQ(RunInFolder(dir, FilePlacement::kBesideEarlier, "cd", "caller"), 0);
  std::vector<std::string> left = {fresh, living, "ab-app.nfo", "cd-app.nfo"};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(dir.Names(), left);
  EXPECT_EQ(ReadFile(dir.File("ab-app.nfo")), "earlier\r\n");
}

// A failed write names the file and the system's reason for the sysop.
TEST(RunFolder, AFailureKeepsTheFileNameAndTheReason) {
  ScratchDir dir;
  ASSERT_EQ(mkdir(dir.File("ab-app.nfo").c_str(), 0755), 0);
  EXPECT_EQ(RunInFolder(dir, FilePlacement::kReplaceEarlier, "ab", "caller"), 5);
  EXPECT_STREQ(emulated::LastFileFailure().name, "ab-app.nfo");
  EXPECT_STREQ(emulated::LastFileFailure().reason, "a folder has that name");
  EXPECT_EQ(RunInFolder(dir, FilePlacement::kBesideEarlier, "cd", "caller"), 0);
  EXPECT_STREQ(emulated::LastFileFailure().name, "");
  EXPECT_STREQ(emulated::LastFileFailure().reason, "");
}

}  // namespace
