// The end of the game: the results over the end picture, the record line and
// the name entry, saving a new record, the credits panel, and the keys after
// the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/text.h"
#include "shell/texts.h"
#include "tests/edit_view.h"
#include "tests/fixture.h"

namespace {

namespace fs = std::filesystem;
using plat::Cp932;
using plat::DialogRecord;
using plat::TColor;

// The lines hold the name, the best score, a number that stays 1 throughout these tests, the hits
// and the misses, in the order tmy takes them. Each line ends in CR LF. Tests compare the file
// with this string byte for byte to prove that nothing was written.
const std::string kOldRecord = "OLD\r\n500\r\n1\r\n0\r\n0\r\n";
// Saving writes this file after the record, so the tests read its absence as a sign that saving
// stopped earlier.
const std::string kPostingFile = "投稿.txt";
constexpr int32_t kSceneW = 400, kSceneH = 300;

// Counts over the rows from top up to but not including bottom, across the scene's 400 columns;
// each match adds 1 through the bool.
int CountColour(const plat::TBitmap& b, int32_t top, int32_t bottom, TColor c) {
  int n = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = 0; x < kSceneW; ++x) n += b.Pixel(x, y) == c;
  return n;
}

// 0 means the two bitmaps agree in those rows. Only the scene's columns are looked at, and a
// difference in bitmap size is not reported.
int CountDifferences(const plat::TBitmap& a, const plat::TBitmap& b, int32_t top, int32_t bottom) {
  int n = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = 0; x < kSceneW; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

// A game against the record of OLD with 500 points, ended by the status tick
// that finds no time left.
class EndOfGame : public GameFixture {
 protected:
  // Keeps the base SetUp from creating the form, so that a record file can be put in place first
  // and CreateForm called after it.
  bool CreateFormInSetUp() const override { return false; }
  void SetUp() override {
    GameFixture::SetUp();
    WriteFile("dat/my.dat", kOldRecord);
    CreateForm();
  }

  // The record to beat is 500, so 501 ends with a new record and 500 or less without one. Hits and
  // misses matter only to tests that check the rate or the saved counts.
  void EndWith(int32_t score, int32_t hits = 0, int32_t misses = 0) {
    form->score = score;
    form->rec.hits = hits;
    form->rec.misses = misses;
    // Having no time left is what makes the next status tick end the game.
    form->time_left = 0;
    // One status tick, delivered as the loop does, with no scene tick before it.
    plat::Application().Dispatch([this] { form->Timer3Timer(); });
  }

  // Rows [top, bottom) of the scene hold the end picture with only this text
  // drawn on it, centred on a black box, and enough of its colour to be read.
  void ExpectLine(int32_t top, int32_t bottom, int32_t size, TColor colour, const std::string& utf8) {
    SCOPED_TRACE(utf8);
    // The expected picture is drawn by the same canvas code on a copy of the end picture, so the
    // check covers text, place, size and colour without a stored image. Pixels of the line that
    // should not be there count as differences too.
    plat::TBitmap expected(form->bak);
    plat::TCanvas& c = expected.Canvas();
    c.Brush.Color = plat::clBlack;
    c.Font.Size = size;
    c.Font.Color = colour;
    // Literals here are UTF-8, while the canvas is given code page 932 text; the width must be
    // measured on the converted string.
    const std::string text = Cp932(utf8);
    // Centring leaves equal margins: a text 120 pixels wide starts at column (400 - 120) / 2 =
    // 140.
    c.TextOut((kSceneW - c.TextWidth(text)) / 2, top, text);
    EXPECT_EQ(CountDifferences(form->cg.Picture, expected, top, bottom), 0);
    // The comparison alone would also pass if both sides drew nothing readable, so a minimum of
    // pixels in the text's colour is asked for as well.
    EXPECT_GT(CountColour(form->cg.Picture, top, bottom, colour), 40);
  }

  // The common state after any end, with or without a record and even when the end picture cannot
  // be loaded: all three timers off, the question cleared and fukurou hidden.
  bool Ended() const {
    return !form->Timer1.Enabled() && !form->Timer2.Enabled() && !form->Timer3.Enabled() &&
           form->main_l.Caption.empty() && !form->fukurou.Visible;
  }

  // A press and release of a mouse button 5 pixels into a control.
  void ClickAt(const plat::TControl& c, plat::TMouseButton button = plat::TMouseButton::Left) {
    // Control positions are turned into client coordinates here, so a test may move or nest a
    // control without changing its clicks. Press and release fall on the same point.
    form->MouseDown(c.ClientLeft() + 5, c.ClientTop() + 5, button);
    form->MouseUp(c.ClientLeft() + 5, c.ClientTop() + 5, button);
  }
};

// ---- EndGame ---------------------------------------------------------------

TEST_F(EndOfGame, ANewRecordDrawsTheResultsTheRecordLineAndOpensTheEntry) {
  // Both are set to the opposite of what the end should leave, so that Ended() proves they were
  // changed and were not merely so from the start.
  form->fukurou.Visible = true;
  form->main_l.Caption = "12+15=";
  EndWith(501, 12, 3);
  EXPECT_TRUE(Ended());
  // The first sound belongs to the end itself, the second to the new record; an end without a
  // record plays just one.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"on.wav", "on.wav"}));
  EXPECT_TRUE(form->about_b.Visible);
  EXPECT_TRUE(form->entry_box.Visible);
  EXPECT_FALSE(form->name_box.Visible);
  EXPECT_EQ(form->ActiveControl(), nullptr) << "showing the entry does not move the focus";
  EXPECT_TRUE(Dialogs().empty());

  // The results take four bands of 30 rows, starting at 69, 99, 129 and 159. Everything above 69
  // and from 189 down must still be the bare end picture.
  EXPECT_EQ(CountDifferences(form->cg.Picture, form->bak, 0, 69), 0);
  ExpectLine(69, 99, 20, plat::clYellow, "SCORE:501点");
  // The record as it stood before this game, not the new one.
  ExpectLine(99, 129, 18, plat::clYellow, "(HI SCORE:OLDさん,500点)");
  // The game's own figure for 12 hits and 3 misses is 81, where plain division would give 80. The
  // posting file carries the same figure.
  ExpectLine(129, 159, 20, plat::clYellow, "正解率：81％");
  ExpectLine(159, 189, 20, plat::clFuchsia, "★記録更新!!ゾンビ!!★");
  EXPECT_EQ(CountDifferences(form->cg.Picture, form->bak, 189, kSceneH), 0);
  // Ending the game leaves the record in memory alone; it changes when the name is saved.
  EXPECT_EQ(form->rec.hi_score, 500);
  EXPECT_EQ(form->rec.name, "OLD");
}

// The stream operator makes a failing case print its description instead of raw bytes.
struct NoRecordCase {
  const char* what;
  std::string record_file;
  int32_t score;
  friend std::ostream& operator<<(std::ostream& o, const NoRecordCase& c) { return o << c.what; }
};

class EndWithoutRecord : public EndOfGame, public ::testing::WithParamInterface<NoRecordCase> {
 protected:
  // Calls the base fixture directly and skips EndOfGame::SetUp, which would create the form with
  // the record of OLD before this case's file is written.
  void SetUp() override {
    GameFixture::SetUp();
    WriteFile("dat/my.dat", GetParam().record_file);
    CreateForm();
  }
};

TEST_P(EndWithoutRecord, DrawsTheResultsOnlyAndPlaysOneSound) {
  EndWith(GetParam().score);
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"on.wav"}));
  EXPECT_TRUE(form->about_b.Visible);
  EXPECT_FALSE(form->entry_box.Visible);
  EXPECT_GT(CountColour(form->cg.Picture, 69, 159, plat::clYellow), 100);
  // The end picture may hold this colour itself, so the count is compared with the bare picture's
  // and not with 0.
  EXPECT_EQ(CountColour(form->cg.Picture, 0, kSceneH, plat::clFuchsia),
            CountColour(form->bak, 0, kSceneH, plat::clFuchsia))
      << "no record line";
  EXPECT_EQ(CountDifferences(form->cg.Picture, form->bak, 159, kSceneH), 0);
}

// A record must be beaten, not equalled: 500 against 500 gives no record line, while 501 does.
// Likewise a score of 0 does not beat an empty record file.
INSTANTIATE_TEST_SUITE_P(Cases, EndWithoutRecord,
                         ::testing::Values(NoRecordCase{"equal score", kOldRecord, 500},
                                           NoRecordCase{"lower score", kOldRecord, 499},
                                           NoRecordCase{"0 against an empty record file", "", 0}));

// The limit is applied to the score itself, so the picture, the record and the posting file agree.
// 999999999 is written in groups of four digits as 9億9999万9999 for people to read, but as plain
// digits in the record file.
TEST_F(EndOfGame, AScoreBeyondTheLimitIsDrawnAndSavedAtTheLimit) {
  EndWith(1500000000);
  EXPECT_EQ(form->score, 999999999);
  ExpectLine(69, 99, 20, plat::clYellow, "SCORE:9億9999万9999点");
  ASSERT_TRUE(form->entry_box.Visible);
  // Calls the handler directly, with the initial name still in the box.
  form->Button2Click();
  EXPECT_EQ(ReadFile("dat/my.dat"), Cp932("？？？？\r\n999999999\r\n1\r\n0\r\n0\r\n"));
  EXPECT_NE(ReadFile(kPostingFile).find(Cp932("得点：9億9999万9999点")), std::string::npos);
}

struct BadPictureCase {
  const char* what;
  bool remove;  // otherwise overwritten with text
  friend std::ostream& operator<<(std::ostream& o, const BadPictureCase& c) { return o << c.what; }
};

class EndPictureFails : public EndOfGame, public ::testing::WithParamInterface<BadPictureCase> {};

// The form already exists when the picture is removed or spoiled, so these cases rely on the file
// being read at the end of the game.
TEST_P(EndPictureFails, StopsTheGameAndReportsOnceWithoutDrawing) {
  if (GetParam().remove)
    fs::remove(Path("cg/end2.bmp"));
  else
    WriteFile("cg/end2.bmp", "not a picture");
  form->fukurou.Visible = true;
  form->main_l.Caption = "3+4=";
  // With no end picture to draw on, the scene must keep what it showed before the end, so that is
  // what the result is compared with.
  const plat::TBitmap before = form->cg.Picture;
  EndWith(9000);  // a record, had the end gone on
  EXPECT_TRUE(Ended());
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, DialogRecord::Kind::Error);
  EXPECT_EQ(CountDifferences(form->cg.Picture, before, 0, kSceneH), 0);
  EXPECT_FALSE(form->about_b.Visible);
  EXPECT_FALSE(form->entry_box.Visible);
  // The sound of the end comes before the picture is loaded, so it is heard even when loading
  // fails.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"on.wav"}));
  // Long enough for a timer left running to tick again and report a second error.
  Advance(3000);
  EXPECT_EQ(Dialogs().size(), 1u) << "the stopped timers end the game once";
}

INSTANTIATE_TEST_SUITE_P(Cases, EndPictureFails,
                         ::testing::Values(BadPictureCase{"missing", true}, BadPictureCase{"not a bitmap", false}));

// ---- Button2Click ------------------------------------------------------------

TEST_F(EndOfGame, AnEmptyNameIsRefusedAndNothingElseHappens) {
  EndWith(501);
  // The end has already played sounds, so only a change from this count tells whether the refused
  // click played another.
  const size_t sounds = Sounds().size();
  form->name_l.Text.clear();
  ClickAt(form->Button2);
  ASSERT_EQ(Dialogs().size(), 1u);
  // A refusal is a plain message; the Error kind is kept for failures such as a file that cannot
  // be written.
  EXPECT_EQ(Dialogs()[0].kind, DialogRecord::Kind::Message);
  EXPECT_EQ(Dialogs()[0].text, Cp932("名前を入力せよ！"));
  EXPECT_EQ(Sounds().size(), sounds);
  EXPECT_EQ(form->rec, (tmy{"OLD", 500, 1, 0, 0}));
  EXPECT_EQ(ReadFile("dat/my.dat"), kOldRecord);
  EXPECT_FALSE(fs::exists(Path(kPostingFile)));
  EXPECT_FALSE(form->Closed());
}

TEST_F(EndOfGame, SavingWritesTheRecordThenThePostingFileAndCloses) {
  EndWith(501, 12, 3);
  // When the saved message shows, the record is on disk and the posting file
  // is not yet.
  std::string record_at_message;
  // Starts as true so that the check below fails if the dialog callback is not run at all.
  bool posting_at_message = true;
  // Runs while the click is still being handled, which is the only moment to see the state between
  // the two writes.
  plat::Application().OnDialog = [&](const DialogRecord&) {
    record_at_message = ReadFile("dat/my.dat");
    posting_at_message = fs::exists(Path(kPostingFile));
  };
  ClickAt(form->Button2);  // the initial "？？？？" is a name
  const std::string record = Cp932("？？？？\r\n501\r\n1\r\n12\r\n3\r\n");
  EXPECT_EQ(ReadFile("dat/my.dat"), record);
  EXPECT_EQ(record_at_message, record);
  EXPECT_FALSE(posting_at_message);
  EXPECT_EQ(ReadFile(kPostingFile), Cp932("★Tessarune・データ\r\n？？？？さん\r\n得点：501点\r\n正解率：81％\r\n"));
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].text, texts::kSaved);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"on.wav", "on.wav", "on.wav"}));
  EXPECT_EQ(form->rec, (tmy{Cp932("？？？？"), 501, 1, 12, 3}));
  EXPECT_TRUE(form->Closed());
}

TEST_F(EndOfGame, AFailedPostingFileKeepsTheWindowAndARetryWritesBoth) {
  EndWith(777);
  fs::create_directory(Path(kPostingFile));  // nothing can be renamed over it
  form->name_l.Text = "Ann";
  ClickAt(form->Button2);
  EXPECT_EQ(ReadFile("dat/my.dat"), "Ann\r\n777\r\n1\r\n0\r\n0\r\n") << "the record is written first";
  // The saved message comes between the two writes, so it has already been shown when the posting
  // file fails.
  ASSERT_EQ(Dialogs().size(), 2u);
  EXPECT_EQ(Dialogs()[0].text, texts::kSaved);
  EXPECT_EQ(Dialogs()[1].kind, DialogRecord::Kind::Error);
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(form->entry_box.Visible);

  fs::remove(Path(kPostingFile));
  ClickAt(form->Button2);
  ASSERT_EQ(Dialogs().size(), 3u);
  EXPECT_EQ(Dialogs()[2].text, texts::kSaved) << "the record is saved again";
  // The star takes two bytes in code page 932, hence the first two bytes of the file.
  EXPECT_EQ(ReadFile(kPostingFile).substr(0, 2), Cp932("★"));
  EXPECT_TRUE(form->Closed());
}

// Makes writing into dat/ fail while it lives, whether or not file
// permissions bind this process (they do not bind root). The record is made
// read-only too: a writable one in a read-only folder is written in place.
class WritesBlocked {
 public:
  // Mode 0555 still lets the folder be listed and entered, so the old record stays readable while
  // nothing can be created or renamed in it.
  explicit WritesBlocked(const fs::path& dat) : dat_(dat) {
    ::chmod((dat_ / "my.dat").c_str(), 0444);
    ::chmod(dat_.c_str(), 0555);
    // access() succeeds on the folder just made read-only only if permissions do not bind this
    // process, as for root; then the size limit has to do the blocking.
    if (::access(dat_.c_str(), W_OK) == 0) {
      // Permissions are not enforced: cap the size of any file written.
      ::getrlimit(RLIMIT_FSIZE, &old_limit_);
      // Copying the old limit keeps its hard maximum, and lowering only the soft one means it can
      // be raised again without privileges.
      rlimit tiny = old_limit_;
      // Four bytes are fewer than any record here: "Bo" and its line end already use them up, so
      // the write fails partway.
      tiny.rlim_cur = 4;
      ::setrlimit(RLIMIT_FSIZE, &tiny);
      // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
      // the write fail with an error the game can report.
      old_signal_ = ::signal(SIGXFSZ, SIG_IGN);
      capped_ = true;
    }
  }
  // The size limit binds the whole process, not just dat/, so an object of this class should live
  // no longer than the click it is meant for.
  ~WritesBlocked() {
    if (capped_) {
      ::setrlimit(RLIMIT_FSIZE, &old_limit_);
      ::signal(SIGXFSZ, old_signal_);
    }
    ::chmod(dat_.c_str(), 0755);
    ::chmod((dat_ / "my.dat").c_str(), 0644);
  }

 private:
  fs::path dat_;
  // Tells the destructor whether the limit and the signal handler were changed and need restoring.
  bool capped_ = false;
  rlimit old_limit_{};
  sighandler_t old_signal_ = SIG_DFL;
};

TEST_F(EndOfGame, AFailedSaveKeepsTheOldRecordAndTheWindowAndARetrySucceeds) {
  EndWith(600);
  form->name_l.Text = "Bo";
  {
    // The inner block ends the blocking before the checks and the retry, which need to read and
    // write normally.
    WritesBlocked blocked(Path("dat"));
    ClickAt(form->Button2);
  }
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].kind, DialogRecord::Kind::Error);
  EXPECT_EQ(ReadFile("dat/my.dat"), kOldRecord);
  EXPECT_FALSE(fs::exists(Path(kPostingFile)));
  // Makes sure the folder has entries, since the loop below would pass without checking anything
  // in an empty one.
  EXPECT_EQ(fs::directory_iterator(Path("dat")) == fs::directory_iterator(), false);
  // rfind with position 0 tests for a prefix. The record "my.dat" has no dot after it and does not
  // match, but a name such as "my.dat.x" would.
  for (const auto& e : fs::directory_iterator(Path("dat")))
    EXPECT_EQ(e.path().filename().string().rfind("my.dat.", 0), std::string::npos) << "temporary file left";
  EXPECT_FALSE(form->Closed());
  EXPECT_TRUE(form->entry_box.Visible);
  EXPECT_EQ(form->rec.name, "Bo") << "the record in memory already holds the new name";

  // The name box still holds "Bo", so a second click is all a player needs to retry.
  ClickAt(form->Button2);
  EXPECT_EQ(ReadFile("dat/my.dat"), "Bo\r\n600\r\n1\r\n0\r\n0\r\n");
  EXPECT_TRUE(fs::exists(Path(kPostingFile)));
  EXPECT_TRUE(form->Closed());
}

// ---- The credits panel -------------------------------------------------------

TEST_F(EndOfGame, TheCreditsButtonOpensAndClosesThePanelAnyNumberOfTimes) {
  EndWith(0);
  // The sounds of the end are left out of the count; each round adds one for opening and one for
  // closing, 6 over three rounds.
  const size_t base = Sounds().size();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ClickAt(form->about_b);
    EXPECT_TRUE(form->name_box.Visible);
    EXPECT_EQ(form->name_box.Left, 24);
    EXPECT_EQ(form->name_box.Top, 20);
    EXPECT_EQ(Sounds().back(), "gya2.wav");
    ClickAt(form->about_b);
    EXPECT_FALSE(form->name_box.Visible);
    EXPECT_EQ(Sounds().back(), "gya1.wav");
  }
  EXPECT_EQ(Sounds().size(), base + 6);
}

struct PanelClick {
  const char* what;
  int32_t x, y;  // client coordinates
  plat::TMouseButton button;
  friend std::ostream& operator<<(std::ostream& o, const PanelClick& c) { return o << c.what; }
};

class CreditsPanelClick : public EndOfGame, public ::testing::WithParamInterface<PanelClick> {};

// Unlike the credits button, which plays gya1.wav when it closes the panel, a click on the panel
// plays nothing.
TEST_P(CreditsPanelClick, ClosesThePanelSilently) {
  EndWith(0);
  ClickAt(form->about_b);
  ASSERT_TRUE(form->name_box.Visible);
  const size_t sounds = Sounds().size();
  form->MouseDown(GetParam().x, GetParam().y, GetParam().button);
  // Checked before the release: the press alone closes the panel, with any of the buttons listed
  // below.
  EXPECT_FALSE(form->name_box.Visible);
  form->MouseUp(GetParam().x, GetParam().y, GetParam().button);
  EXPECT_EQ(Sounds().size(), sounds);
  // The results under it show again: the scene was never redrawn.
  EXPECT_GT(CountColour(form->Snapshot(), 69 + 10, 99, plat::clYellow), 40);
  ClickAt(form->about_b);
  EXPECT_TRUE(form->name_box.Visible) << "and it opens again";
}

// 24 and 20 are the panel's Left and Top as checked above. The picture point comes to (210, 107)
// and the frame point to (34, 120); the latter is 10 pixels into the panel, left of the 36 added
// to reach the picture. Moving the panel means changing these.
constexpr int32_t kPictureX = 24 + 36 + 150, kPictureY = 20 + 12 + 75, kFrameX = 24 + 10, kFrameY = 20 + 100;
INSTANTIATE_TEST_SUITE_P(
    Cases, CreditsPanelClick,
    ::testing::Values(PanelClick{"the picture", kPictureX, kPictureY, plat::TMouseButton::Left},
                      PanelClick{"the picture, right button", kPictureX, kPictureY, plat::TMouseButton::Right},
                      PanelClick{"the picture, middle button", kPictureX, kPictureY, plat::TMouseButton::Middle},
                      PanelClick{"the panel's frame", kFrameX, kFrameY, plat::TMouseButton::Left},
                      PanelClick{"the panel's frame, right button", kFrameX, kFrameY, plat::TMouseButton::Right}));

// ---- Keys after the end --------------------------------------------------------

TEST_F(EndOfGame, KeysWithoutAFocusedControlChangeNothing) {
  EndWith(501);
  const size_t sounds = Sounds().size();
  const plat::TBitmap scene = form->cg.Picture;
  // The name entry is showing but nothing was clicked or tabbed to, so these keys have no control
  // to go to and must neither save, type nor start anything.
  Keys({plat::vk::Return, 96 + 1, 96 + 2, plat::vk::Return, plat::vk::Escape});
  form->TextInput("x");
  EXPECT_EQ(Sounds().size(), sounds);
  EXPECT_TRUE(form->main_l.Caption.empty());
  EXPECT_EQ(form->name_l.Text, Cp932("？？？？"));
  EXPECT_EQ(CountDifferences(form->cg.Picture, scene, 0, kSceneH), 0);
  EXPECT_FALSE(form->Closed());
}

TEST_F(EndOfGame, TabWalksTheShowingControlsInTabOrder) {
  EndWith(501);
  // With no focus at first, Tab goes to the name box. The name box stands again at the end to show
  // that the walk wraps round.
  const plat::TControl* order[] = {&form->name_l, &form->Button2, &form->about_b, &form->name_l};
  for (const plat::TControl* want : order) {
    Key(plat::vk::Tab);
    EXPECT_EQ(form->ActiveControl(), want);
  }
}

// A score of 10 leaves the entry hidden, and its controls are passed over. The second Tab
// therefore comes back to the same button.
TEST_F(EndOfGame, WithoutARecordTabReachesOnlyTheCreditsButton) {
  EndWith(10);
  Key(plat::vk::Tab);
  EXPECT_EQ(form->ActiveControl(), &form->about_b);
  Key(plat::vk::Tab);
  EXPECT_EQ(form->ActiveControl(), &form->about_b);
  Key(plat::vk::Return);
  EXPECT_TRUE(form->name_box.Visible);
  Key(plat::vk::Space);
  EXPECT_FALSE(form->name_box.Visible);
}

TEST_F(EndOfGame, TheNameIsTypedIntoTheClickedEditUpToEightBytes) {
  EndWith(501);
  ClickAt(form->name_l);
  ASSERT_EQ(form->ActiveControl(), &form->name_l);
  // The box starts with four double-byte question marks, 8 bytes, so four presses empty it only if
  // each removes a whole character.
  for (int i = 0; i < 4; ++i) Key(plat::vk::Back);  // each takes a double-byte character
  EXPECT_TRUE(form->name_l.Text.empty());
  // ソ and 表 take two bytes each and A and B one, 6 in all. The second byte of both ソ and 表 in code
  // page 932 is that of the backslash, which code working on single bytes would mistake for one.
  form->TextInput("ソ表AB");   // IME text as it arrives: 6 bytes
  // C makes 7 bytes and D makes 8, so E no longer fits.
  form->TextInput("C\tDE");  // the tab is refused, D fills the limit
  EXPECT_EQ(form->name_l.Text, Cp932("ソ表ABCD"));
  EXPECT_EQ(Sounds().size(), 2u) << "typing plays nothing";
}

class SaveByKey : public EndOfGame, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(SaveByKey, TheFocusedSaveButtonTakesTheKey) {
  EndWith(501);
  ClickAt(form->name_l);
  Key(plat::vk::Back);
  Key(plat::vk::Back);
  // Two of the four question marks are left, so the name becomes ？？ソ, 6 bytes and within the
  // limit.
  form->TextInput("ソ");
  Key(plat::vk::Tab);
  ASSERT_EQ(form->ActiveControl(), &form->Button2);
  // Key presses and releases, which Space needs: its click comes with the release.
  Key(GetParam());
  EXPECT_EQ(ReadFile("dat/my.dat"), Cp932("？？ソ\r\n501\r\n1\r\n0\r\n0\r\n"));
  EXPECT_TRUE(form->Closed());
}

// Serves every TEST_P of SaveByKey, including the one defined after it, because GoogleTest
// combines tests and values when it registers them at start.
INSTANTIATE_TEST_SUITE_P(Keys, SaveByKey, ::testing::Values(plat::vk::Space, plat::vk::Return));

// As on the desktop, Space presses the focused button and its release
// clicks; Enter clicks at once, so a held Enter saves with its first press.
TEST_P(SaveByKey, SpaceSavesOnItsReleaseAndEnterOnItsPress) {
  const uint16_t key = GetParam();
  const bool saved_while_held = key == plat::vk::Return;
  EndWith(501);
  // From no focus, the first Tab reaches the name box and the second the save button.
  Key(plat::vk::Tab);
  Key(plat::vk::Tab);
  ASSERT_EQ(form->ActiveControl(), &form->Button2);
  Hold(key);
  // Skipped for Enter, whose first press has already saved and closed the form.
  if (!saved_while_held) Hold(key);  // a repeat presses no further
  EXPECT_EQ(form->Closed(), saved_while_held);
  EXPECT_EQ(ReadFile("dat/my.dat") != kOldRecord, saved_while_held);
  form->KeyUp(key);
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(ReadFile("dat/my.dat"), Cp932("？？？？\r\n501\r\n1\r\n0\r\n0\r\n"));
  // One saved message in all: neither the repeated Space nor the release of Enter saves a second
  // time.
  EXPECT_EQ(Dialogs().size(), 1u) << "saved once";
}

TEST_F(EndOfGame, TheButtonsAnswerOnlyTheLeftMouseButton) {
  EndWith(501);
  // Right and middle clicks must add no sound to those of the end.
  const size_t sounds = Sounds().size();
  for (plat::TMouseButton b : {plat::TMouseButton::Right, plat::TMouseButton::Middle}) {
    SCOPED_TRACE(static_cast<int>(b));
    ClickAt(form->Button2, b);
    ClickAt(form->about_b, b);
    EXPECT_EQ(form->ActiveControl(), nullptr) << "nor do they take the focus";
  }
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(ReadFile("dat/my.dat"), kOldRecord);
  EXPECT_FALSE(form->name_box.Visible);
  EXPECT_EQ(Sounds().size(), sounds);
  ClickAt(form->about_b);
  EXPECT_TRUE(form->name_box.Visible) << "the left button still does";
}

// A name as wide as the box allows: the box scrolls so that the caret and
// the last letter show, as the whole name drawn unscrolled would show them.
TEST_F(EndOfGame, ALongNameScrollsToShowItsEnd) {
  EndWith(501);
  ClickAt(form->name_l);
  for (int i = 0; i < 4; ++i) Key(plat::vk::Back);
  form->TextInput("WWWWWWWW");
  ASSERT_EQ(form->name_l.Text, "WWWWWWWW");
  // The reference box takes the height, font and length limit of the name box and gets the same
  // typing, so the two pictures can differ only by the scrolling.
  edittest::WideEdit wide(form->name_l);
  wide.form.SetFocus(&wide.edit);
  wide.form.TextInput("WWWWWWWW");
  const plat::TRect in = edittest::Inside(form->name_l);
  const edittest::View end = edittest::Compare(form->Snapshot(), form->name_l, wide);
  // A failed match gives -1 and leaves the other fields at their extreme starting values, so the
  // test stops here before comparing them.
  ASSERT_GT(end.scroll, 0);
  EXPECT_GE(end.caret, in.Left);
  EXPECT_LT(end.caret, in.Right);
  EXPECT_LT(end.ink_right, in.Right) << "the last W shows whole";
  EXPECT_LT(end.ink_left, in.Left) << "the first is scrolled out";
  Key(plat::vk::Home);
  // The comparison includes the caret's pixels, so the caret has to be moved in the reference box
  // as well or no position would match.
  wide.form.KeyDown(plat::vk::Home);
  const edittest::View start = edittest::Compare(form->Snapshot(), form->name_l, wide);
  EXPECT_EQ(start.scroll, 0);
  EXPECT_GE(start.ink_left, in.Left) << "the first W shows whole";
  EXPECT_LT(start.caret, in.Left + 4);
  // The name saved is the whole name.
  Key(plat::vk::Tab);
  // Tab has moved the focus from the name box to the save button, so Enter saves.
  Key(plat::vk::Return);
  EXPECT_EQ(ReadFile("dat/my.dat"), "WWWWWWWW\r\n501\r\n1\r\n0\r\n0\r\n");
}

}  // namespace
