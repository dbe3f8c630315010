// Saving the record file and the posting file with respect for the user's
// files: read-only files, links, modes and owners, folders where no
// temporary can be made, temporaries left by a killed save, and two runs of
// the game saving into one folder.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/text.h"
#include "shell/record_file.h"
#include "shell/texts.h"
#include "tests/fixture.h"

namespace {

namespace fs = std::filesystem;
using plat::Cp932;

const std::string kRecord = "dat/my.dat";
const std::string kPosting = "投稿.txt";  // the UTF-8 name on disk
const tmy kNew{"NEW", 999, 1, 5, 0};

struct stat StatOf(const fs::path& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st;
}

// Tests run as root in CI, who may write any file: the cases that need an
// ordinary user run in a child process as nobody. Returns the I/O error
// code the save ended with, 0 for none.
uid_t NobodyUid() { return ::getpwnam("nobody") ? ::getpwnam("nobody")->pw_uid : 65534; }
gid_t NobodyGid() { return ::getpwnam("nobody") ? ::getpwnam("nobody")->pw_gid : 65534; }

int SaveAsOrdinaryUser(const std::function<void()>& save) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGid()) != 0 || ::setuid(NobodyUid()) != 0))
      _exit(98);
    try {
      save();
    } catch (const plat::EInOutError& e) {
      _exit(e.ErrorCode());
    } catch (...) {
      _exit(99);
    }
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives a path to the user the child runs as (a no-op when not root).
void GiveToOrdinaryUser(const fs::path& p) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(p.c_str(), NobodyUid(), NobodyGid()), 0) << p;
  }
}

std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".hollowmere-tmp-") != std::string::npos)
      found.push_back(e.path().filename().string());
  return found;
}

class SaveFile : public GameFixture {
 protected:
  // Either file, saved the way Button2Click saves it.
  struct Target {
    const char* name;
    std::string file;  // below the program folder
    std::function<void(TForm1&)> save;
    std::string saved;  // the bytes it writes for kNew
  };
  std::vector<Target> Targets() {
    form->rec = kNew;
    std::string posting = [&] {
      form->WritePostingFile();
      std::string bytes = ReadFile(kPosting);
      fs::remove(Path(kPosting));
      return bytes;
    }();
    return {{"record", kRecord, [](TForm1& g) { g.SaveScoreFile(); }, FormatRecord(kNew)},
            {"posting", kPosting, [](TForm1& g) { g.WritePostingFile(); }, posting}};
  }
  const std::string kOld = "OLD\r\n50\r\n1\r\n0\r\n0\r\n";
};

TEST_F(SaveFile, AReadOnlyFileIsError5AndStaysUntouched) {
  GiveToOrdinaryUser(Path("dat"));
  GiveToOrdinaryUser(Path(""));
  for (const Target& t : Targets()) {
    SCOPED_TRACE(t.name);
    WriteFile(t.file, kOld);
    GiveToOrdinaryUser(Path(t.file));
    fs::permissions(Path(t.file), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(SaveAsOrdinaryUser([&] { t.save(*form); }), plat::kAccessDenied);
    EXPECT_EQ(ReadFile(t.file), kOld);
    EXPECT_EQ(StatOf(Path(t.file)).st_mode & 07777, 0444u);
    EXPECT_TRUE(Temporaries(fs::path(Path(t.file)).parent_path()).empty());
  }
}

TEST_F(SaveFile, ALinkIsWrittenThroughAndStays) {
  fs::create_directories(Path("elsewhere"));
  for (const Target& t : Targets()) {
    SCOPED_TRACE(t.name);
    const fs::path real = Path("elsewhere/" + std::string(t.name));
    std::ofstream(real, std::ios::binary) << kOld;
    fs::remove(Path(t.file));
    // Relative to the link's own folder, through a second link.
    const std::string to = t.file == kRecord ? "../elsewhere/hop" : "elsewhere/hop";
    fs::remove(Path("elsewhere/hop"));
    fs::create_symlink(t.name, Path("elsewhere/hop"));
    fs::create_symlink(to, Path(t.file));
    t.save(*form);
    EXPECT_TRUE(fs::is_symlink(Path(t.file)));
    EXPECT_EQ(fs::read_symlink(Path(t.file)), to);
    EXPECT_TRUE(fs::is_symlink(Path("elsewhere/hop")));
    EXPECT_EQ(ReadFile("elsewhere/" + std::string(t.name)), t.saved);
    EXPECT_TRUE(Temporaries(Path("elsewhere")).empty());
    EXPECT_TRUE(Temporaries(Path("dat")).empty());
  }
}

TEST_F(SaveFile, AnExistingFileKeepsItsModeAndOwnerANewOneFollowsTheUmask) {
  for (const Target& t : Targets()) {
    SCOPED_TRACE(t.name);
    WriteFile(t.file, kOld);
    fs::permissions(Path(t.file), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    GiveToOrdinaryUser(Path(t.file));
    const struct stat before = StatOf(Path(t.file));
    t.save(*form);
    const struct stat after = StatOf(Path(t.file));
    EXPECT_EQ(ReadFile(t.file), t.saved);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not rewritten";

    for (mode_t mask : {022, 077}) {
      fs::remove(Path(t.file));
      const mode_t old_mask = ::umask(mask);
      t.save(*form);
      ::umask(old_mask);
      EXPECT_EQ(StatOf(Path(t.file)).st_mode & 07777, 0666u & ~mask);
    }
  }
}

TEST_F(SaveFile, AWritableFileWhereNoTemporaryCanBeMadeIsWrittenInPlace) {
  const std::vector<Target> targets = Targets();
  std::vector<ino_t> inodes;
  for (const Target& t : targets) {
    WriteFile(t.file, kOld + "a longer old file\r\n");
    GiveToOrdinaryUser(Path(t.file));
    inodes.push_back(StatOf(Path(t.file)).st_ino);
  }
  // The folders stay root's, or lose their write bit when we are not root.
  const auto folders = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  if (::geteuid() != 0)
    for (const char* folder : {"dat", ""}) fs::permissions(Path(folder), folders);
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(targets[i].name);
    EXPECT_EQ(SaveAsOrdinaryUser([&] { targets[i].save(*form); }), 0);
    EXPECT_EQ(ReadFile(targets[i].file), targets[i].saved);
    EXPECT_EQ(StatOf(Path(targets[i].file)).st_ino, inodes[i]);
  }
  for (const char* folder : {"dat", ""}) fs::permissions(Path(folder), fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(SaveFile, StaleTemporariesOfOursGoAtTheNextStartOthersStay) {
  const std::vector<std::string> ours = {"dat/my.dat.hollowmere-tmp-abcdEF12", "投稿.txt.hollowmere-tmp-00000000"};
  const std::vector<std::string> theirs = {"dat/my.dat.bak", "dat/my.dat.hollowmere-tmp-short", "dat/my.dat.Xy12ab",
                                           "dat/key.wav.hollowmere-tmp-abcdEF12"};
  for (const auto& f : ours) WriteFile(f, "half a rec");
  for (const auto& f : theirs) WriteFile(f, "keep");
  CreateForm();
  for (const auto& f : ours) EXPECT_FALSE(fs::exists(Path(f))) << f;
  for (const auto& f : theirs) EXPECT_TRUE(fs::exists(Path(f))) << f;
}

// ---- Two runs on one folder ----------------------------------------------

struct RunsCase {
  const char* what;
  std::string on_disk;  // what the other run saved after this one started
  bool saved;   // this run's record (kNew) replaces it
};

class TwoRuns : public GameFixture, public ::testing::WithParamInterface<RunsCase> {};

TEST_P(TwoRuns, ABetterRecordSavedMeanwhileIsNeverLost) {
  const RunsCase& c = GetParam();
  WriteFile(kRecord, c.on_disk);
  form->rec = kNew;
  // The message waits for the player: it must not hold the other run up.
  bool locked_meanwhile = true;
  plat::Application().OnDialog = [&](const plat::DialogRecord&) {
    const int folder = ::open(Path("dat").c_str(), O_RDONLY | O_DIRECTORY);
    locked_meanwhile = ::flock(folder, LOCK_EX | LOCK_NB) != 0;
    ::close(folder);
  };
  EXPECT_EQ(form->SaveScoreFile(), c.saved);
  EXPECT_FALSE(locked_meanwhile);
  EXPECT_EQ(ReadFile(kRecord), c.saved ? FormatRecord(kNew) : c.on_disk);
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Message);
  EXPECT_EQ(Dialogs()[0].text, c.saved ? texts::kSaved : texts::kRecordTaken);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoRuns,
                         ::testing::Values(RunsCase{"lower", FormatRecord({"Other", 998, 1, 3, 3}), true},
                                           RunsCase{"equal", FormatRecord({"Other", 999, 1, 3, 3}), false},
                                           RunsCase{"higher", FormatRecord({"Other", 5000, 1, 9, 0}), false},
                                           RunsCase{"this run's own save, again", FormatRecord(kNew), true},
                                           RunsCase{"higher, a later line bad", "Other\r\n5000\r\nx\r\n", false},
                                           RunsCase{"a bad score", "Other\r\n5000x\r\n", true},
                                           RunsCase{"emptied", "", true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TwoRuns, ARefusedSaveWritesNoPostingFileAndKeepsTheWindow) {
  form->score = 1000;
  form->entry_box.Visible = true;
  form->name_l.Text = "Me";
  WriteFile(kRecord, FormatRecord({"Other", 5000, 1, 9, 0}));
  plat::Application().Dispatch([this] { form->Button2Click(); });
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, texts::kRecordTaken);
  EXPECT_FALSE(form->Closed());
  EXPECT_FALSE(fs::exists(Path(kPosting)));
}

TEST_F(TwoRuns, TheSaveReadsTheRecordAgainOnlyOnceTheOtherRunsSaveIsDone) {
  // The other run holds the lock, writes its better record and lets go.
  const int folder = ::open(Path("dat").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(::flock(folder, LOCK_EX), 0);
  form->rec = kNew;
  auto saving = std::async(std::launch::async, [this] { return form->SaveScoreFile(); });
  EXPECT_EQ(saving.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "saved past the lock";
  WriteFile(kRecord, FormatRecord({"Other", 5000, 1, 9, 0}));
  ::close(folder);
  EXPECT_FALSE(saving.get());
  EXPECT_EQ(ReadFile(kRecord), FormatRecord({"Other", 5000, 1, 9, 0}));
}

}  // namespace
