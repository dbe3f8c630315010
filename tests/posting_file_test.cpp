// The posting file: its four CP932 lines from the record and the accuracy,
// and its replacement of an older file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/fixture.h"

namespace {

using plat::Cp932;

const std::string kPostingFile = "投稿.txt";  // the UTF-8 name on disk

struct PostingCase {
  const char* what;
  const char* utf8_name;
  int32_t hi_score, hits, misses;
  const char* utf8_text;  // the expected lines, CR LF included
  // GoogleTest prints a parameter through this operator; without it a failure would show the
  // struct's raw bytes.
  friend std::ostream& operator<<(std::ostream& o, const PostingCase& c) { return o << c.what; }
};

class PostingFile : public GameFixture, public ::testing::WithParamInterface<PostingCase> {};
class PostingFileBytes : public GameFixture {};

TEST_P(PostingFile, HoldsTheRecordInFourLines) {
  const PostingCase& c = GetParam();
  // The third field is set to 1 in each case and does not appear in the expected lines.
  form->rec = {Cp932(c.utf8_name), c.hi_score, 1, c.hits, c.misses};
  form->WritePostingFile();
  EXPECT_EQ(ReadFile(kPostingFile), Cp932(c.utf8_text)) << c.what;
  EXPECT_TRUE(Dialogs().empty()) << "the posting file shows no message";
}

// The expected rates agree with 100 * (hits + 1) / (hits + misses + 1) in whole percent: 12 right
// and 3 wrong give 1300 / 16 = 81.25, shown as 81, and no answers give 100 / 1 = 100. Scores are
// split into groups of four digits, and a lower group keeps its zeros, so 10000 ends in 0000. In
// the last case both characters of the name end in the byte of a backslash, which must pass
// through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostingFile,
    ::testing::Values(
        PostingCase{"12 right, 3 wrong", "ABC", 12345, 12, 3,
                    "★Tessarune・データ\r\nABCさん\r\n得点：1万2345点\r\n正解率：81％\r\n"},
        PostingCase{"the display limit, no wrong answers", "Z", 999999999, 40, 0,
                    "★Tessarune・データ\r\nZさん\r\n得点：9億9999万9999点\r\n正解率：100％\r\n"},
        PostingCase{"no answers at all", "Z", 0, 0, 0,
                    "★Tessarune・データ\r\nZさん\r\n得点：0点\r\n正解率：100％\r\n"},
        PostingCase{"a name of blanks", "  ", 7, 0, 1,
                    "★Tessarune・データ\r\n  さん\r\n得点：7点\r\n正解率：50％\r\n"},
        PostingCase{"a name with a 5C trail byte", "ソ表", 10000, 1, 2,
                    "★Tessarune・データ\r\nソ表さん\r\n得点：1万0000点\r\n正解率：50％\r\n"}));

// The worked example byte for byte, independent of the text conversion.
TEST_F(PostingFileBytes, OfTheWorkedExample) {
  form->rec = {"ABC", 12345, 1, 12, 3};
  form->WritePostingFile();
  // Unsigned, because values above 0x7F in braces would be a narrowing error where char is signed.
  const unsigned char expected[] = {
      0x81, 0x9a, 'T',  'e',  's',  's',  'a',  'r',  'u',  'n',  'e',  0x81, 0x45, 0x83, 0x66,
      0x81, 0x5b, 0x83, 0x5e, '\r', '\n', 'A',  'B',  'C',  0x82, 0xb3, 0x82, 0xf1, '\r', '\n',
      0x93, 0xbe, 0x93, 0x5f, 0x81, 0x46, '1',  0x96, 0x9c, '2',  '3',  '4',  '5',  0x93, 0x5f,
      '\r', '\n', 0x90, 0xb3, 0x89, 0xf0, 0x97, 0xa6, 0x81, 0x46, '8',  '1',  0x81, 0x93, '\r',
      '\n'};
  // The array has no closing zero, so its length is passed along.
  EXPECT_EQ(ReadFile(kPostingFile), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST_F(PostingFileBytes, ReplaceALongerFileWithoutTrace) {
  // These 5012 bytes are far longer than the new text; writing over them without cutting the file
  // would leave the old tail behind, and the exact comparison below would fail.
  WriteFile(kPostingFile, std::string(5000, 'x') + "\r\nold tail\r\n");
  form->rec = {"N", 5, 1, 1, 0};
  form->WritePostingFile();
  EXPECT_EQ(ReadFile(kPostingFile), Cp932("★Tessarune・データ\r\nNさん\r\n得点：5点\r\n正解率：100％\r\n"));
  // Nothing but the data folders and the new file is left beside it.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Path("")))
    names.push_back(e.path().filename().string());
  // The directory iterator promises no order. Strings compare their bytes as unsigned, so the
  // posting file's name, which starts with a byte above 0x7F, sorts after the ASCII names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cg", "dat", kPostingFile}));
}

}  // namespace
