// The record file: reading by the text-file rules, writing its exact bytes,
// and the atomic replacement of my.dat.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/text.h"
#include "shell/record_file.h"
#include "tests/fixture.h"

namespace {

struct LoadCase {
  const char* what;
  std::string bytes;
  tmy expected;
  int error = 0;  // the I/O error code, 0 for none
};

class RecordLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(RecordLoad, ReadsFieldsByTheTextFileRules) {
  const LoadCase& c = GetParam();
  tmy rec{"untouched", 7, 7, 7, 7};
  if (c.error) {
    try {
      ParseRecord(c.bytes, rec);
      FAIL() << "no error for " << c.what;
    } catch (const plat::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), c.error);
      EXPECT_STREQ(e.what(), plat::IoErrorText(c.error).c_str());
    }
  } else {
    ParseRecord(c.bytes, rec);
  }
  EXPECT_EQ(rec, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordLoad,
    ::testing::Values(
        LoadCase{"five lines", "ABC\r\n1234\r\n1\r\n12\r\n3\r\n", {"ABC", 1234, 1, 12, 3}},
        LoadCase{"empty file", "", {"", 0, 0, 0, 0}},
        LoadCase{"name only", "Zed\r\n", {"Zed", 0, 0, 0, 0}},
        LoadCase{"name without line end", "Zed", {"Zed", 0, 0, 0, 0}},
        LoadCase{"blanks around 42 and a trailing word", "n\r\n  42  word\r\n1\r\n", {"n", 42, 1, 0, 0}},
        LoadCase{"4 blank 2 reads 4", "n\r\n4 2\r\n5\r\n", {"n", 4, 5, 0, 0}},
        LoadCase{"blank line shifts the fields", "n\r\n\r\n42\r\n1\r\n2\r\n3\r\n", {"n", 42, 1, 2, 3}},
        LoadCase{"hex", "n\r\n$1F\r\n$ffffffff\r\n", {"n", 31, -1, 0, 0}},
        LoadCase{"lowest 32-bit value", "n\r\n-2147483648\r\n+2147483647\r\n", {"n", INT32_MIN, INT32_MAX, 0, 0}},
        LoadCase{"leading zeros", "n\r\n007\r\n", {"n", 7, 0, 0, 0}},
        LoadCase{"LF-only file is all name", "ABC\n1234\n1\n", {"ABC\n1234\n1\n", 0, 0, 0, 0}},
        LoadCase{"byte 26 ends the file", std::string("n\r\n12\r\n\x1a" "99\r\n"), {"n", 12, 0, 0, 0}},
        LoadCase{"byte 26 inside the name", std::string("ab\x1a" "cd\r\n5\r\n"), {"ab", 0, 0, 0, 0}},
        LoadCase{"name with blanks at both ends", "  A B  \r\n9\r\n", {"  A B  ", 9, 0, 0, 0}},
        LoadCase{"tab and control bytes skipped", "n\r\n\t\x01 77\r\n", {"n", 77, 0, 0, 0}},
        LoadCase{"CP932 name kept byte for byte", plat::Cp932("ソ表") + "\r\n3\r\n",
                 {plat::Cp932("ソ表"), 3, 0, 0, 0}},
        // Errors: the fields before are set, the bad one is 0, later ones untouched.
        LoadCase{"42abc", "n\r\n42abc\r\n1\r\n", {"n", 0, 7, 7, 7}, 106},
        LoadCase{"out of range", "n\r\n2147483648\r\n", {"n", 0, 7, 7, 7}, 106},
        LoadCase{"hex too large", "n\r\n$100000000\r\n", {"n", 0, 7, 7, 7}, 106},
        LoadCase{"lone sign", "n\r\n5\r\n-\r\n", {"n", 5, 0, 7, 7}, 106},
        LoadCase{"a point", "n\r\n1.5\r\n", {"n", 0, 7, 7, 7}, 106},
        LoadCase{"lone dollar", "n\r\n$\r\n", {"n", 0, 7, 7, 7}, 106},
        LoadCase{"a run longer than 32 bytes", "n\r\n" + std::string(40, '1') + "\r\n", {"n", 0, 7, 7, 7},
                 106}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RecordWrite, WritesTheExactBytes) {
  EXPECT_EQ(FormatRecord({"ABC", 1234, 1, 12, 3}), "ABC\r\n1234\r\n1\r\n12\r\n3\r\n");
  EXPECT_EQ(FormatRecord({"ABC", 1234, 1, 12, 3}).size(), 21u);
  EXPECT_EQ(FormatRecord({"", -5, 1, 0, 0}), "\r\n-5\r\n1\r\n0\r\n0\r\n");
}

TEST(RecordWrite, ReadsBackWhatItWrote) {
  tmy saved{plat::Cp932("？？？？"), INT32_MIN, 1, 444444444, 0};
  tmy loaded;
  ParseRecord(FormatRecord(saved), loaded);
  EXPECT_EQ(loaded, saved);
}

// Hostile record files: names of many megabytes and a file of a gigabyte.
// Every byte of the name line is read, but only kMaxKeptName bytes of it
// are kept, cut between characters.
struct HugeCase {
  const char* what;
  std::string lead;       // the name line begins with it,
  std::string name_unit;  // then this, repeated up to name_bytes
  size_t name_bytes;
  size_t kept_bytes;       // the name the game keeps: lead, then the units
                           // that fit whole into these bytes
  uint64_t sparse_to = 0;  // the file is then extended, sparse, to this size
};

class HugeRecord : public GameFixture, public ::testing::WithParamInterface<HugeCase> {
 protected:
  bool CreateFormInSetUp() const override { return false; }
};

std::string Repeat(const std::string& unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  out.resize(bytes);
  return out;
}

TEST_P(HugeRecord, LoadsFastKeepingABoundedName) {
  const HugeCase& c = GetParam();
  const std::string tail = "\r\n500\r\n1\r\n2\r\n3\r\n";
  WriteFile("dat/my.dat", c.lead + Repeat(c.name_unit, c.name_bytes) + tail);
  if (c.sparse_to) std::filesystem::resize_file(Path("dat/my.dat"), c.sparse_to);
  const auto start = std::chrono::steady_clock::now();
  CreateForm();
  Advance(1000);
  plat::TBitmap client;
  form->PaintClient(client);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(Dialogs().empty());
  std::string kept = c.lead;
  kept += Repeat(c.name_unit, c.kept_bytes - c.lead.size());
  EXPECT_EQ(form->rec, (tmy{kept, 500, 1, 0, 0}));
  EXPECT_LE(form->score_l2.Caption.size(), kMaxKeptName + 64);
  EXPECT_LT(took, std::chrono::seconds(2)) << "loading and showing the record";
}

const std::string kSo = plat::Cp932("ソ");  // its second byte is 0x5C

INSTANTIATE_TEST_SUITE_P(
    Cases, HugeRecord,
    ::testing::Values(HugeCase{"10 MB of letters", "", "Ghost", 10u << 20, kMaxKeptName},
                      // 1023 bytes hold the letter and 511 whole characters.
                      HugeCase{"40 MB of double-byte characters after one letter", "x", kSo, 40u << 20,
                               kMaxKeptName - 1},
                      HugeCase{"a short name", "", "Ghost", 5, 5},
                      HugeCase{"a valid record in a sparse 1 GB file", "", "Ghost", 5, 5, uint64_t{1} << 30}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class RecordSave : public GameFixture {};

TEST_F(RecordSave, SaveReplacesALongerFileWithoutTrace) {
  WriteFile("dat/my.dat", "A much longer old holder name\r\n12\r\n1\r\n99\r\n99\r\nextra\r\n");
  form->rec = {"ABC", 1234, 1, 12, 3};
  form->SaveScoreFile();
  EXPECT_EQ(ReadFile("dat/my.dat"), "ABC\r\n1234\r\n1\r\n12\r\n3\r\n");
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, plat::Cp932("記録完了！！"));
  EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Message);
  // Nothing but the record is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(Path("dat")))
    EXPECT_TRUE(entry.path().extension() == ".wav" || entry.path().filename() == "my.dat")
        << entry.path();
}

TEST_F(RecordSave, FailedSaveKeepsTheOldRecordAndShowsNoMessage) {
  const std::string old = "OLD\r\n50\r\n1\r\n0\r\n0\r\n";
  WriteFile("dat/my.dat", old);
  // A read-only record in a read-only folder (a writable one would be
  // written in place); a directory where the record goes makes the save
  // fail even for root, who ignores both.
  std::filesystem::permissions(Path("dat/my.dat"), std::filesystem::perms::owner_read);
  std::filesystem::permissions(Path("dat"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  bool enforced = ::access(Path("dat").c_str(), W_OK) != 0;
  if (!enforced) {
    std::filesystem::permissions(Path("dat"), std::filesystem::perms::owner_all);
    std::filesystem::remove(Path("dat/my.dat"));
    std::filesystem::create_directory(Path("dat/my.dat"));
    std::filesystem::create_directory(Path("dat/my.dat/keep"));
  }
  form->rec = {"NEW", 999, 1, 5, 0};
  try {
    form->SaveScoreFile();
    FAIL() << "the save did not fail";
  } catch (const plat::EInOutError& e) {
    EXPECT_NE(e.ErrorCode(), 0);
  }
  EXPECT_TRUE(Dialogs().empty());
  if (enforced) {
    std::filesystem::permissions(Path("dat"), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadFile("dat/my.dat"), old);
  } else {
    EXPECT_TRUE(std::filesystem::is_directory(Path("dat/my.dat/keep")));
  }
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(Path("dat")))
    EXPECT_EQ(entry.path().filename().string().find("my.dat."), std::string::npos) << entry.path();
}

}  // namespace
