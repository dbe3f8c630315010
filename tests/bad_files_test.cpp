// Every data file damaged in turn (missing, empty, cut to half its bytes, or
// garbage of the same size) under a short whole game: the program survives,
// shows exactly the dialogs its failure rules give and plays on as they say.
// Then a data folder where nothing can be saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/text.h"
#include "shell/record_file.h"
#include "shell/texts.h"
#include "tests/fixture.h"

namespace {

namespace fs = std::filesystem;
using plat::Cp932;
using plat::DialogRecord;

enum class Damage { Missing, Empty, Truncated, Garbage };
const char* const kDamageNames[] = {"Missing", "Empty", "Truncated", "Garbage"};

const char* const kPictures[] = {"cg/tujyo.bmp", "cg/start.bmp", "cg/kaminari.bmp", "cg/kaminari2.bmp",
                                 "cg/kaminari3.bmp", "cg/gya1.bmp", "cg/gya2.bmp", "cg/end2.bmp"};
const char* const kSounds[] = {"dat/key.wav", "dat/start.wav", "dat/kaminari.wav", "dat/gya1.wav",
                               "dat/gya2.wav", "dat/time.wav", "dat/on.wav"};
constexpr const char* kRecordFile = "dat/my.dat";
constexpr int kRightAnswers = 12;  // enough for all three thunder pictures
const std::string kName = "Ghost";

// What the short game ends in, by the rules for the file that is bad.
struct Outcome {
  int errors;          // error boxes, each with the bad file's own text
  bool started;        // the title prompt gave way to the game
  bool results_drawn;  // EndGame ran to its end
  int32_t score, hits, misses;
};

// The short game with every file sound: twelve right answers in a row (score
// 2, 6, 15, 31, 61, 109, 186, 298, 460, 680, 977, 1361), then two wrong ones.
constexpr Outcome kWholeGame{0, true, true, 1361, 12, 2};

// A bad picture fails each time it is loaded; a failed answer keeps its
// digits, so the script's next Enter tries that answer again.
Outcome PictureOutcome(const std::string& file) {
  // Start-up, the reload shortly after it, and the end of every flash.
  if (file == "cg/tujyo.bmp") return {3 + kRightAnswers + 2, true, true, 1361, 12, 2};
  // Every Enter stays at the title; time never runs down there.
  if (file == "cg/start.bmp") return {1 + kRightAnswers + 2, false, false, 0, 0, 0};
  if (file == "cg/kaminari.bmp") return {kRightAnswers, true, true, 0, 0, 2};
  // The 7th right answer in a row onwards.
  if (file == "cg/kaminari2.bmp") return {kRightAnswers - 6, true, true, 109, 6, 2};
  // Only the 12th.
  if (file == "cg/kaminari3.bmp") return {1, true, true, 977, 11, 2};
  if (file == "cg/gya1.bmp" || file == "cg/gya2.bmp") return {1, true, true, 1361, 12, 1};
  return {1, true, false, 1361, 12, 2};  // end2.bmp: the timers stop, nothing is drawn
}

bool IsPicture(const std::string& file) { return file.rfind("cg/", 0) == 0; }
bool IsSound(const std::string& file) { return file.size() > 4 && file.substr(file.size() - 4) == ".wav"; }

// One file damaged one way. Garbage variant 0 is random bytes; later variants
// are random text of digits, signs and line ends, as a careless hand edit
// leaves a text file.
struct Case {
  std::string file;
  Damage damage;
  int variant = 0;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.file << " " << kDamageNames[static_cast<int>(c.damage)] << " " << c.variant;
}

std::string DamagedBytes(const Case& c, const std::string& original) {
  switch (c.damage) {
    case Damage::Missing:
    case Damage::Empty:
      return {};
    case Damage::Truncated:
      return original.substr(0, original.size() / 2);
    case Damage::Garbage:
      break;
  }
  // The same garbage on every run, different for every file and variant.
  const std::string key = c.file + "#" + std::to_string(c.variant);
  std::seed_seq seed(key.begin(), key.end());
  std::mt19937 gen(seed);
  static constexpr char kText[] = "0123456789012345+-$ xZ.\r\n\r\n";
  std::string bytes(original.size(), '\0');
  for (char& b : bytes)
    b = c.variant == 0 ? static_cast<char>(gen() & 0xFF) : kText[gen() % (sizeof kText - 1)];
  return bytes;
}

// A dialog as the player sees it, printable when a check fails.
using Shown = std::tuple<std::string, std::string, std::string>;  // kind, caption, text

Shown Error(const std::string& text) { return {"error", plat::Application().Title, text}; }
Shown Message(const std::string& text) { return {"message", plat::Application().Title, text}; }

bool SamePixels(const plat::TBitmap& a, const plat::TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), sizeof(uint32_t) * static_cast<size_t>(a.Width())) != 0) return false;
  return true;
}

// The non-key sounds of the short game, in order, with none of them missing.
std::vector<std::string> GameSounds(bool record) {
  std::vector<std::string> s{"start.wav"};
  s.insert(s.end(), kRightAnswers, "kaminari.wav");
  // The game runs 61 clock ticks to the first wrong answer: the clock's
  // tick one second after start-up sounds during that flash.
  for (const char* name : {"gya1.wav", "time.wav", "gya2.wav", "time.wav", "on.wav"}) s.push_back(name);
  if (record) s.insert(s.end(), {"on.wav", "on.wav"});  // the record, then the save
  return s;
}

// A headless game cut short: the title, a start, the answers, and the end.
class ShortGame : public GameFixture {
 protected:
  bool CreateFormInSetUp() const override { return false; }

  void Flash() { Ticks(4); }  // the flash ends at its 4th scene tick

  void WrongAnswer(int32_t picture_and_sound) {
    random.Clear();
    random.Push({picture_and_sound, picture_and_sound});
    // A 0 appended to any answer makes it wrong, also to digits left by a
    // failed right answer.
    Keys({plat::vk::Numpad0, plat::vk::Return});
    Flash();
  }

  void Play() {
    Ticks(4);  // the background is loaded once more at the 4th scene tick
    Key(plat::vk::Return);
    Ticks(9);  // the start picture lasts eight scene ticks, the 9th loads the background
    for (int i = 0; i < kRightAnswers; ++i) {
      if (form->answer.empty()) {
        for (char c : std::to_string(form->num_a + form->num_b))
          Key(static_cast<uint16_t>(plat::vk::Numpad0 + (c - '0')));
      }
      Key(plat::vk::Return);
      Flash();
    }
    WrongAnswer(0);  // gya1.bmp, gya1.wav
    WrongAnswer(1);  // gya2.bmp, gya2.wav
    // The scene's last frame before the end, to tell whether the end drew.
    auto scene = form->Timer1.OnTimer;
    form->Timer1.OnTimer = [this, scene] {
      scene();
      last_frame_ = form->cg.Picture;
    };
    form->time_left = 1;
    Advance(1100);
  }

  // Types a name into the entry and presses "SAVE END!!!".
  void SaveName() {
    form->Activate();
    ASSERT_EQ(form->ActiveControl(), &form->name_l);
    for (int i = 0; i < 4; ++i) form->KeyDown(plat::vk::Back);
    form->TextInput(kName);
    ASSERT_EQ(form->name_l.Text, kName);
    plat::Application().Dispatch([this] { form->Button2Click(); });
  }

  bool Ended() const {
    return !form->Timer1.Enabled() && !form->Timer2.Enabled() && !form->Timer3.Enabled() &&
           form->main_l.Caption.empty() && !form->fukurou.Visible;
  }

  std::vector<Shown> ShownDialogs() const {
    std::vector<Shown> out;
    for (const DialogRecord& d : Dialogs())
      out.push_back({d.kind == DialogRecord::Kind::Error ? "error" : "message", d.caption, d.text});
    return out;
  }

  std::vector<std::string> SoundsWithoutKeys() const {
    std::vector<std::string> out;
    for (const std::string& s : Sounds())
      if (s != "key.wav") out.push_back(s);
    return out;
  }

  plat::TBitmap last_frame_;
};

// ---- One file at a time --------------------------------------------------

class BadFile : public ShortGame, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ShortGame::SetUp();
    const std::string original = ReadFile(File());
    ASSERT_FALSE(original.empty()) << File();
    if (DamageKind() == Damage::Missing)
      fs::remove(Path(File()));
    else
      WriteFile(File(), DamagedBytes(GetParam(), original));
    hi_score_ = 300;  // the shipped record
    if (File() == kRecordFile) ExpectRecordFile();
    if (IsPicture(File())) ExpectPictureError();
  }

  const std::string& File() const { return GetParam().file; }
  Damage DamageKind() const { return GetParam().damage; }

  // The record file's expectation comes from its own reading rules.
  void ExpectRecordFile() {
    hi_score_ = 0;
    name_.clear();
    if (DamageKind() == Damage::Missing) {
      startup_error_ = Cp932("ﾌｧｲﾙが見つかりません.");
      return;
    }
    tmy parsed;
    try {
      ParseRecord(ReadFile(File()), parsed);
    } catch (const plat::EInOutError& e) {
      startup_error_ = plat::ErrorBoxText(e.what());
    }
    hi_score_ = parsed.hi_score;
    name_ = parsed.name;
  }

  // The text a load of the damaged picture reports.
  void ExpectPictureError() {
    plat::TBitmap probe;
    try {
      probe.LoadFromFile(Path(File()).string());
    } catch (const std::exception& e) {
      picture_error_ = plat::ErrorBoxText(e.what());
    }
    ASSERT_FALSE(picture_error_.empty()) << "a damaged picture must not load";
  }

  std::vector<Shown> ExpectedDialogs(const Outcome& o, bool record) const {
    std::vector<Shown> d;
    if (!startup_error_.empty()) d.push_back(Error(startup_error_));
    d.insert(d.end(), o.errors, Error(picture_error_));
    if (record) d.push_back(Message(texts::kSaved));
    return d;
  }

  void ExpectGameState(const Outcome& o) const {
    EXPECT_EQ(form->score, o.score);
    EXPECT_EQ(form->rec.hits, o.hits);
    EXPECT_EQ(form->rec.misses, o.misses);
    EXPECT_EQ(form->zombies, o.misses);
    EXPECT_EQ(form->streak, 0) << "both wrong answers end the streak";
  }

  int32_t hi_score_ = 0;
  std::string name_ = "Hollow";
  std::string startup_error_, picture_error_;
};

TEST_P(BadFile, TheGameSurvivesWithTheDialogsItsRulesGive) {
  CreateForm();
  if (File() == kRecordFile) {
    EXPECT_EQ(form->rec, (tmy{name_, hi_score_, 1, 0, 0}));
  }
  Play();
  const Outcome o = IsPicture(File()) ? PictureOutcome(File()) : kWholeGame;
  ExpectGameState(o);

  const bool record = o.results_drawn && o.score > hi_score_;
  if (!o.started) {
    EXPECT_EQ(form->main_l.Caption, texts::kTitlePrompt);
    EXPECT_EQ(form->time_left, 1) << "no countdown at the title";
    EXPECT_TRUE(form->Timer1.Enabled() && form->Timer2.Enabled() && form->Timer3.Enabled());
  } else {
    EXPECT_TRUE(Ended());
  }
  if (o.started && !o.results_drawn) {
    EXPECT_TRUE(SamePixels(form->cg.Picture, last_frame_)) << "the scene keeps its last frame";
  }
  if (o.results_drawn) {
    EXPECT_FALSE(SamePixels(form->cg.Picture, last_frame_)) << "the results are drawn";
  }
  EXPECT_EQ(form->about_b.Visible, o.results_drawn);
  EXPECT_EQ(form->entry_box.Visible, record);

  if (record) SaveName();
  EXPECT_EQ(form->Closed(), record);
  if (record) {
    EXPECT_EQ(ReadFile(kRecordFile), FormatRecord({kName, o.score, 1, o.hits, o.misses}));
    EXPECT_NE(ReadFile("投稿.txt").find(kName), std::string::npos);
  } else {
    EXPECT_FALSE(fs::exists(Path("投稿.txt")));
  }
  EXPECT_EQ(ShownDialogs(), ExpectedDialogs(o, record));

  if (IsSound(File())) {
    // Silence for the bad sound alone; a half file keeps the frames it holds.
    std::vector<std::string> expected = GameSounds(record);
    const std::string name = fs::path(File()).filename().string();
    if (DamageKind() != Damage::Truncated) std::erase(expected, name);
    EXPECT_EQ(SoundsWithoutKeys(), expected);
    const std::vector<std::string> played = Sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), "key.wav") > 0,
              name != "key.wav" || DamageKind() == Damage::Truncated);
  }
  if (IsPicture(File())) {
    // A failed load ends its handler: the sounds requested before it stay,
    // the ones after it never come.
    const std::vector<std::string> played = Sounds();
    const auto count = [&](const char* name) { return std::count(played.begin(), played.end(), name); };
    EXPECT_EQ(count("start.wav"), o.started ? 1 : o.errors);
    EXPECT_EQ(count("kaminari.wav"), o.hits);
    EXPECT_EQ(count("gya1.wav") + count("gya2.wav"), o.misses);
  }
  if (!IsPicture(File()) && !IsSound(File())) {
    EXPECT_EQ(SoundsWithoutKeys(), GameSounds(record));
  }
}

std::vector<Case> EveryFileEveryWay() {
  std::vector<std::string> files(std::begin(kPictures), std::end(kPictures));
  files.insert(files.end(), std::begin(kSounds), std::end(kSounds));
  files.push_back(kRecordFile);
  std::vector<Case> cases;
  for (const std::string& f : files)
    for (Damage d : {Damage::Missing, Damage::Empty, Damage::Truncated, Damage::Garbage}) cases.push_back({f, d});
  return cases;
}

// More garbage for the record file, whose random bytes mostly parse as one
// long name: garbage text with numbers that are not numbers.
constexpr int kRecordGarbageVariants = 12;
std::vector<Case> RecordGarbage() {
  std::vector<Case> cases;
  for (int v = 1; v <= kRecordGarbageVariants; ++v) cases.push_back({kRecordFile, Damage::Garbage, v});
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (c == '/' || c == '.') c = '_';
  name += std::string("_") + kDamageNames[static_cast<int>(info.param.damage)];
  if (info.param.variant != 0) name += std::to_string(info.param.variant);
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, BadFile, ::testing::ValuesIn(EveryFileEveryWay()), CaseName);
INSTANTIATE_TEST_SUITE_P(RecordGarbage, BadFile, ::testing::ValuesIn(RecordGarbage()), CaseName);

TEST(RecordGarbageVariants, HoldBothAFileThatParsesAndOneThatDoesNot) {
  // Garbage takes only the size of the file it replaces.
  const std::string shipped(fs::file_size(fs::path(HOLLOWMERE_SOURCE_DIR) / kRecordFile), 'x');
  int bad = 0;
  for (const Case& c : RecordGarbage()) {
    tmy r;
    try {
      ParseRecord(DamagedBytes(c, shipped), r);
    } catch (const plat::EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), plat::kInvalidNumber);
      ++bad;
    }
  }
  EXPECT_GT(bad, 0);
  EXPECT_LT(bad, kRecordGarbageVariants);
}

// ---- Nothing can be saved ------------------------------------------------

class UnwritableData : public ShortGame {};

TEST_F(UnwritableData, SavingFailsWithAnErrorAndTheEntryStaysOpen) {
  const std::string old = ReadFile(kRecordFile);
  // A read-only record in a read-only folder: a writable one would be
  // written in place. Root writes into both: then a directory stands where
  // the record goes, once start-up has read the record.
  fs::permissions(Path(kRecordFile), fs::perms::owner_read);
  fs::permissions(Path("dat"), fs::perms::owner_read | fs::perms::owner_exec);
  const bool enforced = ::access(Path("dat").c_str(), W_OK) != 0;
  if (!enforced) fs::permissions(Path("dat"), fs::perms::owner_all);
  CreateForm();
  ASSERT_TRUE(Dialogs().empty()) << "reading needs no writing";
  if (!enforced) {
    fs::remove(Path(kRecordFile));
    fs::create_directories(Path("dat/my.dat/keep"));
  }
  Play();
  ASSERT_TRUE(form->entry_box.Visible);
  const std::string error = plat::ErrorBoxText(plat::IoErrorText(plat::kAccessDenied));
  SaveName();
  EXPECT_EQ(ShownDialogs(), std::vector<Shown>{Error(error)}) << "no 記録完了！！ after a failed save";
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(form->entry_box.Visible);
  EXPECT_EQ(form->rec.name, kName);
  EXPECT_EQ(form->rec.hi_score, form->score);
  EXPECT_FALSE(fs::exists(Path("投稿.txt"))) << "the posting file comes only after the record";

  // Pressing the button again repeats the save, and fails the same way.
  plat::Application().Dispatch([this] { form->Button2Click(); });
  EXPECT_EQ(ShownDialogs(), (std::vector<Shown>{Error(error), Error(error)}));
  EXPECT_FALSE(form->Closed());
  if (enforced) {
    EXPECT_EQ(ReadFile(kRecordFile), old);
  } else {
    EXPECT_TRUE(fs::is_directory(Path("dat/my.dat/keep")));
  }
  for (const auto& entry : fs::directory_iterator(Path("dat")))
    EXPECT_EQ(entry.path().filename().string().find("my.dat."), std::string::npos) << entry.path();
}

}  // namespace
