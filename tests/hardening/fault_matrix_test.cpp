// The application file when the file system says no, on real file systems: a full
// disk at each write, a folder that cannot be written, an existing file of the
// name that cannot be replaced, a name that the file system refuses. Every time
// the run must end with the run-time error report and the DOS error code as its
// status, the earlier file of that name must be as it was, byte for byte, and no
// temporary file may be left behind; only in a folder where no file can be made is
// an earlier file written in place, as DOS does, and then it cannot be kept. A
// replaced file keeps its permissions, owner and group. Cases that need root
// (mounts, other owners, the immutable flag) skip one by one for other users; the
// rest run for everyone.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <linux/capability.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "hardening/mount.h"
#include "platform/files/run_folder.h"
#include "run/questions.h"
#include "support/child_run.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "support/scripts.h"

using namespace hardening;
using namespace test_support;

namespace {

const std::string kEarlier = "the applicant's earlier file, which a failed run must not touch\r\n";

// Every field filled to its width, every gate yes, abbreviation ab: the longest
// file that the form gives, many buffers' worth.
std::string LongRun(const std::string& abbreviation = "ab") {
  return test_support::AnswerAll(
      [&](int answer) {
        if (answer == 3) return abbreviation;
        for (const Question& q : QuestionTable)
          if (q.answer == answer) return std::string(q.width, static_cast<char>('a' + answer % 26));
        return std::string();
      },
      [](int) { return std::string("y"); });
}

// morvisk-replay in folder with the script; setup runs in the child before exec.
ChildResult Replay(const std::string& folder, const std::string& script, const std::function<void()>& setup = {}) {
  ScratchDir work;
  WriteFile(work.File("keys"), script);
  return RunChild({MORVISK_REPLAY, "--dir", folder, work.File("keys")}, setup);
}

// The end that every fault must bring: the report, the code as status.
void ExpectReport(const ChildResult& result, int code) {
  EXPECT_EQ(result.status, code) << result.standardOutput << result.standardError;
  char expected[32];
  snprintf(expected, sizeof expected, "Runtime error %03d at ", code);
  // Then a location: four hexadecimal digits, a colon, four more, a full stop.
  const std::string& out = result.standardOutput;
  bool matches = out.size() == 32 && out.compare(0, 21, expected) == 0 && out[25] == ':' && out.substr(30) == ".\n";
  for (size_t i : {21, 22, 23, 24, 26, 27, 28, 29})
    matches = matches && i < out.size() && std::isxdigit(static_cast<unsigned char>(out[i])) && !std::islower(out[i]);
  EXPECT_TRUE(matches) << "standard output: \"" << out << "\"";
  EXPECT_EQ(result.standardError, "");
}

// Limits below a file-size limit are bytes; the run ignores SIGXFSZ, so the limit
// shows as a short write and then EFBIG.
std::function<void()> FileSizeLimit(long bytes) {
  return [bytes] {
    const rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
  };
}

// Root without the capabilities that pass over permission bits, for itself and
// whatever it executes.
void DropPermissionOverrides() {
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
}

bool SetImmutable(const std::string& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Skips the test that calls it, with the reason, for a user other than root.
#define REQUIRE_ROOT(why) \
  if (geteuid() != 0) GTEST_SKIP() << "needs root: " << (why)

// morvisk-replay copied where every user may run it, for a run that drops to
// another user: that user may not reach into the build folder (under a home
// folder of mode 0700, or a mktemp -d).
class ReachableReplay {
 public:
  ReachableReplay() {
    chmod(folder_.path().c_str(), 0755);
    WriteFile(path(), ReadFile(MORVISK_REPLAY));
    chmod(path().c_str(), 0755);
  }
  std::string path() const { return folder_.File("morvisk-replay"); }

 private:
  ScratchDir folder_;
};

using FaultMatrix = ::testing::Test;

// A file-size limit at, just below and just past each buffer's worth of the file:
// every write of the file in turn fails, at once or after a short write.
TEST_F(FaultMatrix, AFullDiskAtEachWriteKeepsTheEarlierFile) {
  ScratchDir clean;
  ASSERT_EQ(Replay(clean.path(), LongRun()).status, 0);
  const long size = static_cast<long>(ReadFile(clean.File("ab-app.nfo")).size());
  ASSERT_GT(size, 4 * 128) << "the file should take several writes";

  std::vector<long> limits = {0, 1};
  for (long end = 128; end < size + 128; end += 128)
    for (long limit : {end - 1, end, end + 1})
      if (limit < size) limits.push_back(limit);
  for (size_t i = 0; i < limits.size(); ++i) {
    SCOPED_TRACE("file-size limit " + std::to_string(limits[i]));
    ScratchDir run;
    const bool earlier = i % 2 == 0;  // with and without a file to keep
    if (earlier) WriteFile(run.File("ab-app.nfo"), kEarlier);
    ExpectReport(Replay(run.path(), LongRun(), FileSizeLimit(limits[i])), 101);
    EXPECT_EQ(FolderNames(run.path()), earlier ? std::vector<std::string>{"ab-app.nfo"} : std::vector<std::string>{});
    if (earlier) {
      EXPECT_EQ(ReadFile(run.File("ab-app.nfo")), kEarlier);
    }
  }
}

// A small tmpfs filled up to the last page: the first write finds no room.
TEST_F(FaultMatrix, AFullTmpfsKeepsTheEarlierFile) {
  REQUIRE_ROOT("it mounts a tmpfs");
  ScratchDir run;
  Mount disk = Mount::Tmpfs(run.path(), "size=64k,mode=755");
  ASSERT_TRUE(disk.ok()) << disk.error();
  WriteFile(run.File("ab-app.nfo"), kEarlier);
  const int filler = open(run.File("filler").c_str(), O_WRONLY | O_CREAT, 0644);
  const std::string page(4096, 'f');
  while (write(filler, page.data(), page.size()) > 0) {}
  close(filler);
  const std::vector<std::string> before = FolderNames(run.path());

  ExpectReport(Replay(run.path(), LongRun()), 101);
  EXPECT_EQ(FolderNames(run.path()), before);
  EXPECT_EQ(ReadFile(run.File("ab-app.nfo")), kEarlier);
}

TEST_F(FaultMatrix, AReadOnlyMount) {
  REQUIRE_ROOT("it bind-mounts a folder read-only");
  ScratchDir source, run;
  WriteFile(source.File("ab-app.nfo"), kEarlier);
  Mount readOnly = Mount::ReadOnlyBind(source.path(), run.path());
  ASSERT_TRUE(readOnly.ok()) << readOnly.error();
  ExpectReport(Replay(run.path(), LongRun()), 150);  // write protected
  EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"ab-app.nfo"});
  EXPECT_EQ(ReadFile(run.File("ab-app.nfo")), kEarlier);
}

// No file can be made there: without an earlier file, access denied. An earlier
// file that may be written is truncated and written in place, as DOS does, so a
// failure part way through cannot keep it. Root runs it without the capabilities
// that pass over permission bits.
TEST_F(FaultMatrix, AFolderWithoutWritePermission) {
  ScratchDir clean;
  ASSERT_EQ(Replay(clean.path(), LongRun()).status, 0);
  const std::string complete = ReadFile(clean.File("ab-app.nfo"));
  const auto denied = [] { DropPermissionOverrides(); };
  const auto deniedAndLimited = [] {
    DropPermissionOverrides();
    FileSizeLimit(300)();
  };
  {
    SCOPED_TRACE("no earlier file");
    ScratchDir run;
    chmod(run.path().c_str(), 0555);
    ExpectReport(Replay(run.path(), LongRun(), denied), 5);  // access denied
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("a symbolic link at the name, to a file outside the folder, is never written through");
    ScratchDir run, outside;
    WriteFile(outside.File("elsewhere"), kEarlier);
    ASSERT_EQ(symlink(outside.File("elsewhere").c_str(), run.File("ab-app.nfo").c_str()), 0);
    chmod(run.path().c_str(), 0555);
    ExpectReport(Replay(run.path(), LongRun(), denied), 5);
    EXPECT_EQ(ReadFile(outside.File("elsewhere")), kEarlier);
  }
  {
    SCOPED_TRACE("an earlier file, written in place");
    ScratchDir run;
    WriteFile(run.File("ab-app.nfo"), kEarlier);
    chmod(run.path().c_str(), 0555);
    EXPECT_EQ(Replay(run.path(), LongRun(), denied).status, 0);
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"ab-app.nfo"});
    EXPECT_EQ(ReadFile(run.File("ab-app.nfo")), complete);
  }
  {
    SCOPED_TRACE("an earlier file, and a full disk part way");
    ScratchDir run;
    WriteFile(run.File("ab-app.nfo"), kEarlier);
    chmod(run.path().c_str(), 0555);
    ExpectReport(Replay(run.path(), LongRun(), deniedAndLimited), 101);
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"ab-app.nfo"});
    const std::string written = ReadFile(run.File("ab-app.nfo"));
    EXPECT_EQ(written, complete.substr(0, written.size())) << "not the new file's beginning";
  }
}

TEST_F(FaultMatrix, AnExistingFileThatCannotBeReplaced) {
  {
    SCOPED_TRACE("a folder of that name");
    ScratchDir run;
    mkdir(run.File("ab-app.nfo").c_str(), 0755);
    WriteFile(run.File("ab-app.nfo") + "/inside", kEarlier);
    const ChildResult result = Replay(run.path(), LongRun());
    ExpectReport(result, 5);
    // Refused at the create, as DOS does, before anything is written.
    EXPECT_NE(result.standardOutput.find(" at 0000:0120."), std::string::npos) << result.standardOutput;
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"ab-app.nfo"});
    EXPECT_EQ(FolderNames(run.File("ab-app.nfo")), std::vector<std::string>{"inside"});
    EXPECT_EQ(ReadFile(run.File("ab-app.nfo") + "/inside"), kEarlier);
  }
  {
    // As on DOS, a read-only file is not replaced, even by root.
    SCOPED_TRACE("a read-only file");
    ScratchDir run;
    WriteFile(run.File("ab-app.nfo"), kEarlier);
    chmod(run.File("ab-app.nfo").c_str(), 0444);
    ExpectReport(Replay(run.path(), LongRun()), 5);
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"ab-app.nfo"});
    EXPECT_EQ(ReadFile(run.File("ab-app.nfo")), kEarlier);
  }
}

TEST_F(FaultMatrix, AnImmutableFileIsNotReplaced) {
  REQUIRE_ROOT("chattr +i needs CAP_LINUX_IMMUTABLE");
  ScratchDir run;
  WriteFile(run.File("ab-app.nfo"), kEarlier);
  ASSERT_TRUE(SetImmutable(run.File("ab-app.nfo"), true)) << "chattr +i is not possible here";
  const ChildResult result = Replay(run.path(), LongRun());
  const std::vector<std::string> names = FolderNames(run.path());
  const std::string content = ReadFile(run.File("ab-app.nfo"));
  SetImmutable(run.File("ab-app.nfo"), false);
  ExpectReport(result, 5);
  EXPECT_EQ(names, std::vector<std::string>{"ab-app.nfo"});
  EXPECT_EQ(content, kEarlier);
}

// The new file replaces the earlier one with the earlier one's permissions, owner
// and group (it may hold a real name and phone numbers), where the process may
// give them; a new file keeps what the umask gives. The rename replaces only this
// name: another hard link keeps the earlier file.
struct ReplacedFileCase {
  const char* name;
  bool earlier;
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool link;
  bool asNobody;  // the run drops to nobody, who may not give the group
  mode_t wantMode;
  uid_t wantOwner;
  gid_t wantGroup;
};

void ExpectReplacedFiles(const std::vector<ReplacedFileCase>& cases) {
  ScratchDir clean;
  ASSERT_EQ(Replay(clean.path(), LongRun()).status, 0);
  const std::string complete = ReadFile(clean.File("ab-app.nfo"));
  const ReachableReplay reachable;
  for (const ReplacedFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir run;
    chmod(run.path().c_str(), 0777);
    const std::string file = run.File("ab-app.nfo"), other = run.File("other-name.nfo");
    if (c.earlier) {
      WriteFile(file, kEarlier);
      ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
      ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
      if (c.link) {
        ASSERT_EQ(link(file.c_str(), other.c_str()), 0);
      }
    }
    const bool asNobody = c.asNobody;
    const std::string program = asNobody ? reachable.path() : MORVISK_REPLAY;
    const ChildResult result = RunChild({program, "--dir", run.path(), "-"}, [asNobody] {
      umask(027);
      if (asNobody && (chdir("/") != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(97);
    }, LongRun());
    ASSERT_EQ(result.status, 0) << result.standardOutput << result.standardError;
    EXPECT_EQ(ReadFile(file), complete);
    struct stat written;
    ASSERT_EQ(stat(file.c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, c.wantMode);
    EXPECT_EQ(written.st_uid, c.wantOwner);
    EXPECT_EQ(written.st_gid, c.wantGroup);
    if (c.link) {
      EXPECT_EQ(ReadFile(other), kEarlier);
    }
  }
}

TEST_F(FaultMatrix, AReplacedFileKeepsItsPermissions) {
  const uid_t me = geteuid();
  const gid_t myGroup = getegid();
  ExpectReplacedFiles({
      {"a private file", true, 0600, me, myGroup, false, false, 0600, me, myGroup},
      {"a file with a hard link", true, 0604, me, myGroup, true, false, 0604, me, myGroup},
      {"no earlier file", false, 0, 0, 0, false, false, 0640, me, myGroup},  // umask 027
  });
}

TEST_F(FaultMatrix, AReplacedFileKeepsItsOwnerAndGroup) {
  REQUIRE_ROOT("the earlier files belong to other users");
  const uid_t nobody = 65534;
  ExpectReplacedFiles({
      {"another owner and group", true, 0640, 1234, 5678, false, false, 0640, 1234, 5678},
      {"a group the process is not in", true, 0660, nobody, 5678, false, true, 0660, nobody, nobody},
  });
}

// A FAT file system refuses names with ? * : " \ | and characters outside ASCII.
TEST_F(FaultMatrix, ANameThatTheFileSystemRefuses) {
  if (std::system("command -v fusefat >/dev/null && PATH=$PATH:/usr/sbin:/sbin command -v mkfs.vfat >/dev/null") != 0)
    GTEST_SKIP() << "needs fusefat and mkfs.vfat (fusefat, dosfstools)";
  ScratchDir image, run;
  Mount fat = Mount::Fat(image.File("fat.img"), run.path());
  // FUSE may be closed to other users; root's mount must work.
  if (!fat.ok() && geteuid() != 0) GTEST_SKIP() << "needs root, or FUSE open to this user: " << fat.error();
  ASSERT_TRUE(fat.ok()) << fat.error();
  WriteFile(run.File("ab-app.nfo"), kEarlier);
  for (const char* abbreviation : {"a?", "*", "a:", "\\", "<#176>"}) {
    SCOPED_TRACE(abbreviation);
    ExpectReport(Replay(run.path(), LongRun(abbreviation)), 5);
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"ab-app.nfo"});
  }
  EXPECT_EQ(ReadFile(run.File("ab-app.nfo")), kEarlier);
  // The same file system takes a name it allows.
  ASSERT_EQ(Replay(run.path(), LongRun("a.")).status, 0);
  EXPECT_EQ(FolderNames(run.path()), Sorted({"a.-app.nfo", "ab-app.nfo"}));
}

// The check a front end makes before a run: a file made, written and removed
// finds what the run's own write would find, and leaves the folder as it was.
TEST_F(FaultMatrix, TheRunFolderCheckFindsWhatTheWriteWouldFind) {
  REQUIRE_ROOT("it mounts file systems and runs a check as another user");
  const auto check = [](const std::string& folder, std::string* reason) {
    files::RunFolder runFolder;
    files::Error error = runFolder.Open(folder);
    if (error == 0) error = files::FolderRefusal(runFolder, 4096);
    if (error != 0) *reason = files::ErrorText(error);
    return error == 0;
  };
  std::string reason;
  {
    SCOPED_TRACE("a folder that can be written");
    ScratchDir run;
    WriteFile(run.File("ab-app.nfo"), kEarlier);
    EXPECT_TRUE(check(run.path(), &reason)) << reason;
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"ab-app.nfo"});
  }
  {
    SCOPED_TRACE("a full disk: a file can be made, but not written");
    ScratchDir run;
    Mount disk = Mount::Tmpfs(run.path(), "size=64k,mode=755");
    ASSERT_TRUE(disk.ok()) << disk.error();
    const int filler = open(run.File("filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string page(4096, 'f');
    while (write(filler, page.data(), page.size()) > 0) {}
    close(filler);
    EXPECT_FALSE(check(run.path(), &reason));
    EXPECT_EQ(reason, strerror(ENOSPC));
    EXPECT_EQ(FolderNames(run.path()), std::vector<std::string>{"filler"});
    files::RunFolder runFolder;
    ASSERT_EQ(runFolder.Open(run.path()), 0);
    EXPECT_EQ(files::FolderRefusal(runFolder), 0) << "a file can still be made there";
  }
  {
    SCOPED_TRACE("a read-only mount");
    ScratchDir source, run;
    Mount readOnly = Mount::ReadOnlyBind(source.path(), run.path());
    ASSERT_TRUE(readOnly.ok()) << readOnly.error();
    EXPECT_FALSE(check(run.path(), &reason));
    EXPECT_EQ(reason, strerror(EROFS));
  }
  {
    SCOPED_TRACE("a folder without write permission, with an earlier file that may be written");
    ScratchDir run;
    WriteFile(run.File("ab-app.nfo"), kEarlier);
    chmod(run.File("ab-app.nfo").c_str(), 0666);
    chmod(run.path().c_str(), 0555);
    const pid_t child = fork();
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(97);
      std::string why;
      _exit(check(run.path(), &why) ? 0 : why == strerror(EACCES) ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the child's status " << status;
    EXPECT_EQ(ReadFile(run.File("ab-app.nfo")), kEarlier);
  }
}

}  // namespace
