// Start-up: the window's components, the creation sequence, its failures,
// the error box rule and how keys reach the game.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/text.h"
#include "shell/record_file.h"
#include "shell/texts.h"
#include "tests/fixture.h"

namespace {

using plat::Cp932;

// The fixture has already created the form when a test body starts, so these tests read `form` at
// once. Those that change a file first call CreateForm again to have it read.
class StartUp : public GameFixture {};

TEST_F(StartUp, SetsTheStartValuesOfTheGameState) {
  const TForm1& f = *form;
  EXPECT_EQ(f.level, 1);
  EXPECT_EQ(f.zombies, 0);
  EXPECT_EQ(f.time_left, 60);
  EXPECT_EQ(f.streak, 0);
  EXPECT_EQ(f.score, 0);
  EXPECT_EQ(f.effect_tick, 0);
  EXPECT_EQ(f.color_step, 0);
  EXPECT_EQ(f.moon_x, -60);
  EXPECT_EQ(f.moon_y, 5);
  EXPECT_FALSE(f.moon_on);
  EXPECT_TRUE(f.banner.empty() && f.question.empty() && f.answer.empty());
  // Every slot is checked, not just the first. Taken as left edges, most x values lie outside the
  // 400-pixel scene: a cat at 460 is past the right side, a zombie 69 wide at -100 ends at -31,
  // and a day picture 128 wide at -128 ends at 0.
  for (int i = 0; i < kSpriteTableSize; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.bat_x[i], 0);
    EXPECT_EQ(f.bat_y[i], 0);
    EXPECT_EQ(f.cat_x[i], 460);
    EXPECT_EQ(f.cat_y[i], 256);
    EXPECT_EQ(f.zombie_x[i], -100);
    EXPECT_EQ(f.zombie_y[i], 156);
    EXPECT_EQ(f.zombie_grow[i], 0);
    EXPECT_EQ(f.day_x[i], -128);
    EXPECT_EQ(f.day_y[i], 15);
  }
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(StartUp, ReplacesTheFilesCountsButKeepsItsHolder) {
  // The last three numbers, 9, 30 and 10, must not survive loading. Name and score stay, while the
  // rest become 1, 0 and 0, which is why the accuracy below is 100 and not a figure worked out
  // from 30 and 10.
  WriteFile("dat/my.dat", "Holder\r\n777\r\n9\r\n30\r\n10\r\n");
  CreateForm();
  EXPECT_EQ(form->rec, (tmy{"Holder", 777, 1, 0, 0}));
  EXPECT_EQ(form->AccuracyPercent(), 100);
}

TEST_F(StartUp, BuildsTheComponentsWhereTheWindowShowsThem) {
  struct Place {
    const plat::TControl* c;
    int32_t left, top, width, height;
    bool visible;
  };
  const TForm1& f = *form;
  const Place places[] = {
      {&f.score_l, 0, 316, 401, 21, true},   {&f.cg, 0, 0, 400, 300, true},
      {&f.fukurou, 316, 24, 24, 55, false},  {&f.main_l, 0, 128, 401, 29, true},
      {&f.main_l2, 0, 300, 401, 17, true},   {&f.score_l2, 0, 336, 401, 21, true},
      {&f.entry_box, 0, 216, 397, 85, false}, {&f.Label1, 8, 16, 176, 16, true},
      {&f.name_l, 248, 16, 125, 30, true},   {&f.Button2, 284, 56, 109, 25, true},
      {&f.about_b, 288, 192, 109, 25, false}, {&f.Image1, 36, 12, 300, 150, true},
  };
  for (const Place& p : places) {
    // Names the component in a failure message, since the expectations below are the same for
    // every row.
    SCOPED_TRACE(p.c->Name());
    EXPECT_EQ(p.c->Left, p.left);
    EXPECT_EQ(p.c->Top, p.top);
    EXPECT_EQ(p.c->Width, p.width);
    EXPECT_EQ(p.c->Height, p.height);
    EXPECT_EQ(p.c->Visible, p.visible);
  }
  EXPECT_FALSE(f.name_box.Visible);
  EXPECT_GE(f.name_box.Top, f.ClientHeight) << "the credits panel waits outside the client area";
  EXPECT_EQ(f.Caption, Cp932("Quillonby！！ver1.0"));
  EXPECT_EQ(f.ClientWidth, 398);
  EXPECT_EQ(f.ClientHeight, 358);
  EXPECT_EQ(f.ScreenLeft, 193);
  EXPECT_EQ(f.ScreenTop, 108);
  EXPECT_EQ(f.main_l.Caption, texts::kTitlePrompt);
  EXPECT_EQ(f.score_l.Caption, "score_l");
  EXPECT_EQ(f.score_l2.Caption, "score_l2");
  EXPECT_EQ(f.name_l.Text, Cp932("？？？？"));
  EXPECT_EQ(f.Timer1.Interval(), 5u);
  EXPECT_EQ(f.Timer2.Interval(), 1000u);
  EXPECT_EQ(f.Timer3.Interval(), 10u);
  EXPECT_TRUE(f.Timer1.Enabled() && f.Timer2.Enabled() && f.Timer3.Enabled());
  EXPECT_TRUE(f.WaveMix1.Activated());
  EXPECT_EQ(f.WaveMix1.Channels(), 1);
  // The pictures stored with the window, at their sizes.
  const std::pair<const plat::TBitmap*, std::pair<int, int>> sprites[] = {
      {&f.fukurou.Picture, {24, 55}}, {&f.Image1.Picture, {300, 150}}, {&f.koumori, {37, 25}},
      {&f.zonbi, {69, 99}},           {&f.cat, {74, 39}},             {&f.moon, {55, 69}},
      {&f.day, {128, 128}},           {&f.icon, {32, 32}}};
  // The sizes are fixed by the stored pictures, so a picture that failed to load or was swapped
  // for another shows up here as a wrong width or height.
  for (const auto& [bitmap, size] : sprites) {
    EXPECT_EQ(bitmap->Width(), size.first);
    EXPECT_EQ(bitmap->Height(), size.second);
  }
  EXPECT_EQ(f.cg.Picture.Width(), 400);
  EXPECT_EQ(f.bak.Width(), 400);
}

TEST_F(StartUp, AccuracyPercentFollowsTheCounts) {
  struct Row {
    int32_t hits, misses, percent;
  };
  // The rows fit 100 * (hits + 1) / (hits + 1 + misses) with the fraction dropped: 1 and 1 give
  // 200 / 3 = 66, 0 and 99 give 100 / 100 = 1, and 0 and 100 give 100 / 101 = 0. The extra 1 also
  // keeps 0 and 0 from dividing by zero. In the last two rows the product no longer fits in 32
  // bits, so the sum needs a wider type.
  for (Row r : {Row{0, 0, 100}, Row{1, 0, 100}, Row{0, 1, 50}, Row{1, 1, 66}, Row{2, 1, 75}, Row{3, 1, 80},
                Row{0, 99, 1}, Row{0, 100, 0}, Row{444444444, 0, 100}, Row{444444444, 444444444, 50}}) {
    form->rec.hits = r.hits;
    form->rec.misses = r.misses;
    EXPECT_EQ(form->AccuracyPercent(), r.percent) << r.hits << " right, " << r.misses << " wrong";
  }
}

TEST_F(StartUp, FindsItsFilesBelowItsOwnFolderFromAnotherCurrentDirectory) {
  // Only a name and a score: a record that ends early is still accepted, as the empty dialog list
  // below shows.
  WriteFile("dat/my.dat", "Far\r\n5\r\n");
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path("/");
  CreateForm();
  // The current directory belongs to the whole process, so it is put back before the checks and
  // later tests do not run from the root.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(form->rec.name, "Far");
  EXPECT_TRUE(Dialogs().empty());
}

TEST(ErrorBox, AppendsAFullStopOnlyAfterBytesSortingAfterIt) {
  struct Row {
    std::string in, out;
  };
  // Only the last byte decides. "-" is 0x2D, just below the full stop's 0x2E, and gets nothing;
  // "/" is 0x2F and gets one. The Japanese row ends in a byte above 0x7F, which sorts after the
  // full stop only when bytes are compared as unsigned. Empty text has no last byte and stays
  // empty.
  for (const Row& r : {Row{"abc", "abc."}, Row{"abc.", "abc."}, Row{"abc!", "abc!"}, Row{"(12)", "(12)"},
                       Row{"", ""}, Row{"x-", "x-"}, Row{"x/", "x/."},
                       Row{Cp932("ﾌｧｲﾙが見つかりません"), Cp932("ﾌｧｲﾙが見つかりません") + "."}})
    EXPECT_EQ(plat::ErrorBoxText(r.in), r.out) << r.in;
}

// Start-up failures are reported and the rest of the creation still runs.
class StartUpFailure : public GameFixture {
 protected:
  // Leaves creation to the test body, which must first damage the files that creation reads.
  bool CreateFormInSetUp() const override { return false; }
};

TEST_F(StartUpFailure, MissingRecordFileIsReportedAndTheGameStaysPlayable) {
  std::filesystem::remove(Path("dat/my.dat"));
  CreateForm();
  // An assertion rather than an expectation, because the next lines index the first dialog and
  // would read past the end of an empty list.
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Error);
  EXPECT_EQ(Dialogs()[0].caption, Cp932("Hollowmere"));
  EXPECT_EQ(Dialogs()[0].text, Cp932("ﾌｧｲﾙが見つかりません."));
  EXPECT_EQ(form->time_left, 60);
  EXPECT_EQ(form->level, 1);
  EXPECT_EQ(form->rec, (tmy{"", 0, 1, 0, 0}));
  EXPECT_EQ(form->bak.Width(), 400);
}

TEST_F(StartUpFailure, BadNumberInTheRecordIsError106) {
  WriteFile("dat/my.dat", "Bad\r\n12x\r\n");
  CreateForm();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, Cp932("入力値が数値ではありません."));
  // The name line is read before the bad number stops the load, so it stays in the record.
  EXPECT_EQ(form->rec.name, "Bad");
  EXPECT_EQ(form->time_left, 60);
}

TEST_F(StartUpFailure, MissingBackgroundIsReportedOnceAndTheRestRuns) {
  std::filesystem::remove(Path("cg/tujyo.bmp"));
  CreateForm();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Error);
  EXPECT_EQ(form->time_left, 60);
  // A slot well inside the table shows that the sprite tables were still filled although the
  // background could not be loaded.
  EXPECT_EQ(form->zombie_x[50], -100);
  EXPECT_EQ(form->cg.Picture.Width(), 400) << "the scene still has a canvas to draw on";
}

// A start-up error box stays open for seconds while its loop delivers timer
// ticks; afterwards the title prompt stands and a whole game can be played
// and, where the record file can be written, saved.
struct StartErrorCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // or underscores.
  const char* name;
  std::function<void(const std::filesystem::path& folder)> damage;  // the program folder
  std::string error;  // the error box's text; empty for the background's own
  bool saves;         // a new record can be saved afterwards
};

class StartUpError : public StartUpFailure, public ::testing::WithParamInterface<StartErrorCase> {};

// What loading a picture that cannot load reports.
std::string PictureError(const std::filesystem::path& file) {
  try {
    plat::TBitmap().LoadFromFile(file.string());
  } catch (const std::exception& e) {
    return plat::ErrorBoxText(e.what());
  }
  // Reached only when the picture loads after all; the text matches no error box, so the
  // comparison in the test then fails.
  return "no error";
}

const std::string kNotAFile = Cp932("I/O ｴﾗｰ (5)");  // ")" sorts before the full stop

void Put(const std::filesystem::path& file, const std::string& bytes) {
  // Removing the old entry first means a new plain file is created, and nothing is written through
  // a link that stood there. Removing a missing file is no error.
  std::filesystem::remove(file);
  std::ofstream(file, std::ios::binary) << bytes;
}

// my.dat replaced by what make puts in its place.
std::function<void(const std::filesystem::path&)> Record(std::function<void(const std::filesystem::path&)> make) {
  // `make` is captured by value because the returned function is called long after Record has
  // ended.
  return [make](const std::filesystem::path& folder) {
    // The name must be free first: mkfifo and create_symlink fail when something already exists
    // there, and so does create_directory when it is a file.
    std::filesystem::remove(folder / "dat/my.dat");
    make(folder / "dat/my.dat");
  };
}

std::vector<StartErrorCase> StartErrorCases() {
  namespace fs = std::filesystem;
  using P = const fs::path&;
  // The odd file types need refusing, not just reading with care: opening a FIFO that has no
  // writer blocks, and /dev/zero never reaches an end. The expected error therefore also shows
  // that start-up does not hang on them.
  return {
      {"RecordMissing", Record([](P) {}), Cp932("ﾌｧｲﾙが見つかりません."), true},
      {"RecordBadNumber", Record([](P f) { Put(f, "Bad\r\n12x\r\n"); }), Cp932("入力値が数値ではありません."), true},
      {"RecordIsAFolder", Record([](P f) { fs::create_directory(f); }), kNotAFile, false},
      {"RecordIsAFifo", Record([](P f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }), kNotAFile, false},
      {"RecordLinksToDevZero", Record([](P f) { fs::create_symlink("/dev/zero", f); }), kNotAFile, false},
      {"RecordLinksToDevNull", Record([](P f) { fs::create_symlink("/dev/null", f); }), kNotAFile, false},
      {"BackgroundMissing",
       [](P folder) {
         // A stored score of 0 lets the single right answer given later beat the record and open
         // the name entry.
         Put(folder / "dat/my.dat", "OLD\r\n0\r\n1\r\n0\r\n0\r\n");
         fs::remove(folder / "cg/tujyo.bmp");
       },
       "", true},
  };
}

TEST_P(StartUpError, TheBoxLeavesTheTitleAndAWholeGameThatSaves) {
  const StartErrorCase& c = GetParam();
  c.damage(Path(""));
  // symlink_status looks at the link itself and not at its target, so the last check notices if
  // saving replaced a link with a plain file.
  const auto before = std::filesystem::symlink_status(Path("dat/my.dat")).type();
  // The player reads the box for five seconds; later boxes (the missing
  // background at each flash) are closed at once.
  bool first = true;
  // Set before CreateForm, since the box opens during creation. The exchange gives true once only,
  // so the five seconds of ticks run inside the first box and later boxes return at once.
  plat::Application().OnDialog = [&](const plat::DialogRecord&) {
    if (!std::exchange(first, false)) return;
    for (int s = 0; s < 5; ++s) Advance(1000);
  };
  CreateForm();
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs()[0].kind, plat::DialogRecord::Kind::Error);
  EXPECT_EQ(Dialogs()[0].text, c.error.empty() ? PictureError(Path("cg/tujyo.bmp")) : c.error);
  EXPECT_EQ(form->main_l.Caption, texts::kTitlePrompt);
  EXPECT_TRUE(form->Timer1.Enabled() && form->Timer2.Enabled() && form->Timer3.Enabled());
  // Five seconds of ticks went by while the box was open, yet the player must still get all 60.
  EXPECT_EQ(form->time_left, 60);
  EXPECT_FALSE(form->about_b.Visible);
  EXPECT_NE(form->main_l2.Caption.find(Cp932("【60】")), std::string::npos);

  Key(plat::vk::Return);
  ASSERT_NE(form->main_l.Caption, texts::kTitlePrompt);
  Answer(form->num_a + form->num_b);
  int seconds = 0;
  // Timer3 going off marks the end of the game. The limit of 70 keeps a game that never ends from
  // hanging the test.
  while (form->Timer3.Enabled() && seconds < 70) {
    Advance(1000);
    ++seconds;
  }
  EXPECT_GE(seconds, 59) << "the game lasts its whole minute";
  EXPECT_LE(seconds, 61);
  ASSERT_TRUE(form->entry_box.Visible) << "one right answer beats a record of 0";
  // The number of boxes so far depends on the case, because a missing background adds more during
  // play, so the click is measured against this count.
  const size_t shown = Dialogs().size();
  form->name_l.Text = "Ghost";
  // In each case the click must add exactly one box, either the saved message or the file error,
  // and the window closes only after a successful save.
  plat::Application().Dispatch([this] { form->Button2Click(); });
  ASSERT_EQ(Dialogs().size(), shown + 1);
  if (c.saves) {
    EXPECT_EQ(Dialogs().back().text, texts::kSaved);
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(ReadFile("dat/my.dat"), FormatRecord({"Ghost", form->score, 1, form->rec.hits, form->rec.misses}));
  } else {
    // Never written through: the folder, FIFO or device stays what it was.
    EXPECT_EQ(Dialogs().back().text, kNotAFile);
    EXPECT_FALSE(form->Closed());
    EXPECT_EQ(std::filesystem::symlink_status(Path("dat/my.dat")).type(), before);
  }
}

// Uses each case's name in place of a number, so a failing test says which damage caused it.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpError, ::testing::ValuesIn(StartErrorCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, EnterEscapeAndArrowsReachTheKeyHandlerButTabDoesNot) {
  std::vector<uint16_t> seen;
  form->OnKeyDown = [&](uint16_t key, bool) { seen.push_back(key); };
  form->Activate();
  // Virtual key codes: 13 is Enter, 27 Escape, 37 to 40 the arrows, 9 Tab and 96 the keypad's 0.
  // Only the 9 is missing from the list expected below.
  for (uint16_t key : {13, 27, 37, 38, 39, 40, 9, 96}) form->KeyDown(key);
  EXPECT_EQ(seen, (std::vector<uint16_t>{13, 27, 37, 38, 39, 40, 96}));
  EXPECT_EQ(form->ActiveControl(), nullptr) << "no control can take the focus during play";
  form->KeyDown(9, /*ctrl=*/true);
  EXPECT_EQ(seen.back(), 9) << "Ctrl+Tab reaches the handler";
}

TEST_F(StartUp, AfterTheEndTabAndActivationFocusTheShownControls) {
  // The name box and its button are marked visible from the start, yet nothing takes the focus
  // during play. Showing the entry box is what lets them in, and Tab then goes round name, button
  // and about button and back to the name.
  form->entry_box.Visible = true;
  form->about_b.Visible = true;
  form->Activate();
  EXPECT_EQ(form->ActiveControl(), &form->name_l);
  form->KeyDown(9);
  EXPECT_EQ(form->ActiveControl(), &form->Button2);
  form->KeyDown(9);
  EXPECT_EQ(form->ActiveControl(), &form->about_b);
  form->KeyDown(9);
  EXPECT_EQ(form->ActiveControl(), &form->name_l);
}

TEST_F(StartUp, TheNameBoxTakesEightCp932BytesAndNoControlCharacters) {
  form->entry_box.Visible = true;
  form->Activate();
  form->name_l.Text.clear();
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the "c"
  // would become part of the \x1a.
  form->TextInput("ab\r\n\x1a" "c");
  EXPECT_EQ(form->name_l.Text, "abc");
  form->TextInput("漢字ok");  // 3 + 2 + 2 + 1 = 8 bytes: the k no longer fits
  EXPECT_EQ(form->name_l.Text, "abc" + Cp932("漢字") + "o");
  form->name_l.Text.clear();
  form->TextInput("😀x");  // no CP932 form: refused, the rest typed
  EXPECT_EQ(form->name_l.Text, "x");
  form->name_l.Text.clear();
  // Five characters of two bytes each make 10 bytes. The first four fill the 8 and the fifth is
  // refused whole, not cut in half.
  form->TextInput("？？？？？");
  EXPECT_EQ(form->name_l.Text, Cp932("？？？？"));
  form->KeyDown(8);
  EXPECT_EQ(form->name_l.Text, Cp932("？？？")) << "Backspace removes a whole double-byte character";
}

}  // namespace

namespace {

class Closing : public GameFixture {};

TEST_F(Closing, AtTheTitleOrDuringPlayWritesNoFile) {
  // Read once before the loop, so both rounds, at the title and during play, are compared with the
  // same untouched bytes.
  const std::string record = ReadFile("dat/my.dat");
  for (bool play : {false, true}) {
    CreateForm();
    if (play) {
      Key(13);
      Answer(form->num_a + form->num_b);
      Advance(2000);
      form->score = 100000;  // a record, had the game ended
    }
    form->Close();
    EXPECT_TRUE(form->Closed());
    // Destroying the form comes before the file checks, so that a write made during closing or
    // destruction would be caught.
    form.reset();  // the program ends: FormDestroy
    EXPECT_EQ(ReadFile("dat/my.dat"), record);
    EXPECT_FALSE(std::filesystem::exists(Path(plat::Utf8(plat::Cp932("投稿.txt")))));
  }
}

}  // namespace
