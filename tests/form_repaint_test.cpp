// The form's partial repaint: after every clock period and every input it
// leaves the client picture a full repaint would give (the repaint check is
// on and compares), lists every rectangle it changed, and allocates nothing
// while only the scene moves. Also the list of rectangles it keeps.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/dirty_rects.h"
#include "platform/in_place.h"
#include "platform/rects.h"
#include "platform/verify.h"
#include "tests/allocation_count.h"
#include "tests/fixture.h"

namespace {

using plat::TRect;

// ---- The rectangle list ------------------------------------------------------

struct DirtyCase {
  const char* what;
  std::vector<TRect> added;
  std::vector<TRect> listed;
  friend std::ostream& operator<<(std::ostream& o, const DirtyCase& c) { return o << c.what; }
};

class DirtyList : public ::testing::TestWithParam<DirtyCase> {};

TEST_P(DirtyList, JoinsWhatCostsNothingToJoinAndStaysShort) {
  plat::DirtyRects d;
  d.Reset({0, 0, 400, 300});
  for (const TRect& r : GetParam().added) d.Add(r);
  EXPECT_EQ(d.Rects(), GetParam().listed);
}

std::vector<TRect> Columns(int n) {
  std::vector<TRect> v;
  for (int i = 0; i < n; ++i) v.push_back({i * 20, 10 + i, i * 20 + 10, 20 + i});
  return v;
}

std::vector<TRect> Plus(std::vector<TRect> v, const TRect& r) {
  v.push_back(r);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirtyList,
    ::testing::Values(
        DirtyCase{"apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {{0, 0, 10, 10}, {50, 50, 60, 60}}},
        DirtyCase{"a sprite's old and new place", {{10, 10, 30, 30}, {12, 10, 32, 30}}, {{10, 10, 32, 30}}},
        DirtyCase{"side by side, one height", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        DirtyCase{"inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, {{0, 0, 100, 100}}},
        DirtyCase{"a cross costs more joined", {{0, 40, 100, 60}, {40, 0, 60, 100}},
                  {{0, 40, 100, 60}, {40, 0, 60, 100}}},
        DirtyCase{"a join that reaches a third", {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 10}},
                  {{0, 0, 30, 10}}},
        DirtyCase{"cut to the bounds", {{-5, -5, 10, 10}, {390, 290, 500, 500}},
                  {{0, 0, 10, 10}, {390, 290, 400, 300}}},
        DirtyCase{"empty and outside", {{5, 5, 5, 10}, {10, 10, 0, 0}, {400, 0, 410, 10}}, {}},
        DirtyCase{"sixteen stay", Columns(16), Columns(16)},
        DirtyCase{"the seventeenth joins its nearest", Columns(17), Plus(Columns(15), {300, 25, 330, 36})}));

// ---- The split around an image shown in place ---------------------------------

// The image shows at {0, 0, 400, 300}; a label crosses rows 128-157 and a
// small picture sits at {316, 24, 340, 79}.
struct SplitCase {
  const char* what;
  TRect changed;
  std::vector<TRect> painted, in_place;
  friend std::ostream& operator<<(std::ostream& o, const SplitCase& c) { return o << c.what; }
};

class InPlace : public ::testing::TestWithParam<SplitCase> {};

TEST_P(InPlace, TakesFromTheImageOnlyWhatNothingLiesOver) {
  plat::InPlaceSplit split;
  split.Reset({0, 0, 400, 300});
  split.AddOver({0, 128, 401, 157});
  split.AddOver({316, 24, 340, 79});
  split.AddOver({0, 316, 398, 337});  // below the image: no part of it
  std::vector<TRect> painted, in_place;
  split.Split(GetParam().changed, painted, in_place);
  EXPECT_EQ(painted, GetParam().painted);
  EXPECT_EQ(in_place, GetParam().in_place);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlace,
    ::testing::Values(
        SplitCase{"clear of everything", {10, 10, 60, 60}, {}, {{10, 10, 60, 60}}},
        SplitCase{"beside the small picture's columns", {200, 20, 300, 90}, {}, {{200, 20, 300, 90}}},
        SplitCase{"across the small picture", {300, 20, 360, 90},
                  {{300, 24, 360, 79}}, {{300, 20, 360, 24}, {300, 79, 360, 90}}},
        SplitCase{"across the label", {50, 100, 150, 200},
                  {{50, 128, 150, 157}}, {{50, 100, 150, 128}, {50, 157, 150, 200}}},
        SplitCase{"the label's rows only", {0, 130, 400, 150}, {{0, 130, 400, 150}}, {}},
        SplitCase{"both, the picture's end inside the label's rows", {300, 60, 350, 140},
                  {{300, 60, 350, 79}, {300, 128, 350, 140}}, {{300, 79, 350, 128}}},
        SplitCase{"out of the image on two sides", {380, 280, 420, 320},
                  {{380, 300, 420, 320}, {400, 280, 420, 300}}, {{380, 280, 400, 300}}},
        SplitCase{"all outside", {0, 310, 100, 320}, {{0, 310, 100, 320}}, {}},
        SplitCase{"empty", {10, 10, 10, 20}, {}, {}}));

TEST(InPlace, OverlappingControlsPaintOneBand) {
  plat::InPlaceSplit split;
  split.Reset({0, 0, 100, 100});
  split.AddOver({0, 20, 50, 40});
  split.AddOver({40, 30, 100, 60});
  std::vector<TRect> painted, in_place;
  split.Split({0, 0, 100, 100}, painted, in_place);
  EXPECT_EQ(painted, (std::vector<TRect>{{0, 20, 100, 60}}));
  EXPECT_EQ(in_place, (std::vector<TRect>{{0, 0, 100, 20}, {0, 60, 100, 100}}));
  split.Reset({0, 0, 100, 100});
  painted.clear(), in_place.clear();
  split.Split({0, 0, 100, 100}, painted, in_place);
  EXPECT_TRUE(painted.empty()) << "a reset forgets the controls";
}

// ---- The repaint of the game's form ------------------------------------------

// The real TForm1 with the repaint check on. Present() does what the window
// does after a clock period; it also checks that every pixel that changed
// lies in a listed rectangle, which is all the window shows.
class Repaint : public GameFixture {
 protected:
  void SetUp() override {
    was_on_ = plat::VerifyRepaint();
    plat::SetVerifyRepaint(true);
    // The test plays the window's part: the application's own present step
    // would otherwise take the changes before the test could see them.
    GameFixture::SetUp();
    plat::Application().SetWindowHidden(true);
    Present();
  }
  void TearDown() override {
    GameFixture::TearDown();
    plat::Application().SetWindowHidden(false);
    plat::SetVerifyRepaint(was_on_);
  }

  // With in_place_on_, as the X11 window does it: the scene's changes that
  // nothing lies over are listed apart and taken from the scene's picture,
  // and shown_ is what the window then shows.
  bool Present() {
    before_ = in_place_on_ ? shown_ : client_;
    const bool any = form->PaintChanged(client_, changed_, in_place_on_ ? &in_place_ : nullptr);
    if (in_place_on_) UpdateShown();
    EXPECT_EQ(any, !changed_.empty() || !in_place_.empty());
    const plat::TBitmap& now = in_place_on_ ? shown_ : client_;
    if (before_.Width() == now.Width() && before_.Height() == now.Height()) ExpectChangesListed(now);
    return any;
  }

  void UpdateShown() {
    if (shown_.Width() != client_.Width() || shown_.Height() != client_.Height()) shown_ = client_;
    for (const TRect& r : changed_) shown_.Canvas().CopyRect(r, client_.Canvas(), r);
    form->CopyInPlace(in_place_, shown_);
  }

  void ExpectChangesListed(const plat::TBitmap& now) {
    int unlisted = 0;
    for (int32_t y = 0; y < now.Height(); ++y)
      for (int32_t x = 0; x < now.Width(); ++x)
        if (before_.Row(y)[x] != now.Row(y)[x] && !Listed(x, y) && unlisted++ == 0)
          ADD_FAILURE() << "(" << x << ", " << y << ") changed but is in no listed rectangle";
  }

  bool Listed(int32_t x, int32_t y) const {
    for (const std::vector<TRect>* list : {&changed_, &in_place_})
      for (const TRect& r : *list)
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return true;
    return false;
  }

  // Clock periods of about 16 ms, each followed by a repaint.
  void Periods(int n, uint64_t ms = 16) {
    for (int i = 0; i < n; ++i) {
      Advance(ms);
      Present();
    }
  }

  void Press(uint16_t vk) {
    Key(vk);
    Present();
  }
  void Type(int64_t value) {
    for (char c : std::to_string(value)) Press(static_cast<uint16_t>(plat::vk::Numpad0 + (c - '0')));
    Press(plat::vk::Return);
  }
  void AnswerRight() { Type(int64_t{form->num_a} + form->num_b); }
  void AnswerWrong() { Type(int64_t{form->num_a} + form->num_b + 1); }

  void Click(const plat::TControl& c, int32_t dx = 5, int32_t dy = 5) {
    form->MouseDown(c.ClientLeft() + dx, c.ClientTop() + dy, plat::TMouseButton::Left);
    Present();
    form->MouseUp(c.ClientLeft() + dx, c.ClientTop() + dy, plat::TMouseButton::Left);
    Present();
  }

  void PlayToTheEnd() {
    Press(plat::vk::Return);
    Periods(10);
    for (int i = 0; i < 40; ++i) {
      AnswerRight();
      Periods(3);
    }
    // The rest of the minute changes nothing new.
    form->time_left = 2;
    for (int i = 0; i < 100 && form->Timer1.Enabled(); ++i) Periods(4);
    ASSERT_FALSE(form->Timer1.Enabled()) << "the game never ended";
  }

  bool in_place_on_ = false;
  plat::TBitmap client_, before_, shown_;
  std::vector<TRect> changed_, in_place_;

 private:
  bool was_on_ = false;
};

class RepaintedGame;

struct GameCase {
  const char* what;
  std::function<void(RepaintedGame&)> play;
  friend std::ostream& operator<<(std::ostream& o, const GameCase& c) { return o << c.what; }
};

class RepaintedGame : public Repaint, public ::testing::WithParamInterface<GameCase> {
 public:
  // The cases reach the fixture's helpers through these.
  using Repaint::AnswerRight, Repaint::AnswerWrong, Repaint::Click, Repaint::Periods, Repaint::PlayToTheEnd,
      Repaint::Press, Repaint::Present;
  TForm1& Form() { return *form; }
  void Text(const std::string& utf8) {
    form->TextInput(utf8);
    Present();
  }
};

TEST_P(RepaintedGame, EveryRepaintMatchesAFullOne) {
  GetParam().play(*this);
  EXPECT_FALSE(HasFailure());
}

// The same games with the scene shown in place, as on X11.
class RepaintedGameInPlace : public RepaintedGame {
 protected:
  void SetUp() override {
    in_place_on_ = true;
    RepaintedGame::SetUp();
  }
};

TEST_P(RepaintedGameInPlace, EveryRepaintMatchesAFullOne) {
  GetParam().play(*this);
  EXPECT_FALSE(HasFailure());
}

std::vector<GameCase> Games() {
  return {
        GameCase{"the title", [](RepaintedGame& g) { g.Periods(300); }},
        GameCase{"right and wrong answers",
                 [](RepaintedGame& g) {
                   g.Press(plat::vk::Return);
                   g.Periods(20);
                   for (int i = 0; i < 8; ++i) {
                     i % 3 == 2 ? g.AnswerWrong() : g.AnswerRight();
                     g.Periods(i % 2 ? 2 : 40);
                   }
                 }},
        GameCase{"a long streak to time-up, then the name entry",
                 [](RepaintedGame& g) {
                   g.PlayToTheEnd();
                   ASSERT_TRUE(g.Form().entry_box.Visible);
                   g.Click(g.Form().name_l);
                   for (int i = 0; i < 3; ++i) g.Press(plat::vk::Back);
                   g.Text("ソ表AB");
                   for (uint16_t k : {plat::vk::Left, plat::vk::Home, plat::vk::End, plat::vk::Tab, plat::vk::Tab,
                                      plat::vk::Tab})
                     g.Press(k);
                   g.Periods(5);
                 }},
        GameCase{"the credits panel shown and hidden",
                 [](RepaintedGame& g) {
                   g.PlayToTheEnd();
                   for (int round = 0; round < 2; ++round) {
                     g.Click(g.Form().about_b);
                     ASSERT_TRUE(g.Form().name_box.Visible);
                     g.Periods(2);
                     g.Click(g.Form().Image1, 100, 50);
                     ASSERT_FALSE(g.Form().name_box.Visible);
                   }
                   g.Click(g.Form().about_b);
                   g.Click(g.Form().about_b);
                   g.Periods(2);
                 }}};
}

INSTANTIATE_TEST_SUITE_P(Games, RepaintedGame, ::testing::ValuesIn(Games()));
INSTANTIATE_TEST_SUITE_P(Games, RepaintedGameInPlace, ::testing::ValuesIn(Games()));

TEST_F(Repaint, NothingChangedListsNothing) {
  EXPECT_FALSE(Present());
  EXPECT_TRUE(changed_.empty());
}

TEST_F(Repaint, AStatusLineChangeListsOnlyItsLabel) {
  plat::Application().Dispatch([this] { form->Timer3Timer(); });
  Present();
  form->score = 1234;
  plat::Application().Dispatch([this] { form->Timer3Timer(); });
  ASSERT_TRUE(Present());
  const plat::TLabel& l = form->score_l;
  EXPECT_EQ(changed_, (std::vector<TRect>{{0, l.Top, form->ClientWidth, l.Top + l.Height}}));
}

TEST_F(Repaint, ASceneTickListsOnlyRectanglesInTheScene) {
  form->fukurou.Visible = true;
  Present();
  plat::Application().Dispatch([this] { form->Timer1Timer(); });
  ASSERT_TRUE(Present());
  for (const TRect& r : changed_) {
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Right, form->cg.Width);
    EXPECT_LE(r.Bottom, form->cg.Height);
  }
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TRect Bounds(const plat::TControl& c) { return {c.Left, c.Top, c.Left + c.Width, c.Top + c.Height}; }

// At the title the question's text and the owl lie over the scene: a scene
// tick paints into the form's picture only the rows they cross; the rest
// of what changed is left to the window to take from the scene's picture.
TEST_F(Repaint, ASceneTickGoesInPlaceWhereNothingLiesOverIt) {
  in_place_on_ = true;
  form->fukurou.Visible = true;
  Present();
  const TRect scene = plat::Intersect(Bounds(form->cg), {0, 0, form->ClientWidth, form->ClientHeight});
  int ticks_in_place = 0;
  for (int i = 0; i < 64; ++i) {
    plat::Application().Dispatch([this] { form->Timer1Timer(); });
    const plat::TBitmap client_before = client_;
    Present();
    ticks_in_place += !in_place_.empty();
    for (const TRect& r : in_place_) {
      EXPECT_EQ(plat::Intersect(r, scene), r) << "outside the scene";
      EXPECT_FALSE(Overlap(r, form->main_l.PaintsIn())) << "under the question";
      EXPECT_FALSE(Overlap(r, Bounds(form->fukurou))) << "under the owl";
      for (int32_t y = r.Top; y < r.Bottom; ++y)
        for (int32_t x = r.Left; x < r.Right; ++x)
          if (client_.Row(y)[x] != client_before.Row(y)[x])
            FAIL() << "(" << x << ", " << y << ") was copied into the form's picture";
    }
    for (const TRect& r : changed_)
      EXPECT_TRUE(Overlap(r, form->main_l.PaintsIn()) || Overlap(r, Bounds(form->fukurou)))
          << "painted where only the scene shows: " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
  EXPECT_GT(ticks_in_place, 32);
}

// A hidden scene, or a whole repaint, takes nothing from the scene's picture.
TEST_F(Repaint, NothingGoesInPlaceFromAHiddenSceneOrInAWholeRepaint) {
  in_place_on_ = true;
  form->Invalidate();
  ASSERT_TRUE(Present());
  EXPECT_EQ(changed_, (std::vector<TRect>{{0, 0, form->ClientWidth, form->ClientHeight}}));
  EXPECT_TRUE(in_place_.empty());
  form->cg.Visible = false;
  for (int i = 0; i < 20; ++i) {
    plat::Application().Dispatch([this] { form->Timer1Timer(); });
    Present();
    EXPECT_TRUE(in_place_.empty()) << "tick " << i;
  }
  form->cg.Visible = true;
  plat::Application().Dispatch([this] { form->Timer1Timer(); });
  ASSERT_TRUE(Present());
  EXPECT_FALSE(changed_.empty()) << "the scene shown again is painted over the form's colour";
}

TEST_F(Repaint, InvalidateListsTheWholeClientArea) {
  form->Invalidate();
  ASSERT_TRUE(Present());
  EXPECT_EQ(changed_, (std::vector<TRect>{{0, 0, form->ClientWidth, form->ClientHeight}}));
}

TEST_F(Repaint, TheCheckStopsOnAWriteLeftOutOfThePicturesLog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool in_place : {false, true}) {
    in_place_on_ = in_place;
    Present();
    EXPECT_DEATH(
        {
          RemoveFolder();  // the child aborts before its TearDown; the form has read its files
          form->cg.Picture.Row(150)[200] ^= 0xFFFFFF;  // through Row(), not logged
          Present();
        },
        "form repaint differs from a full one at \\(200, 150\\)")
        << (in_place ? "in place" : "copied");
  }
}

// ---- Allocations -------------------------------------------------------------

struct SteadyCase {
  const char* what;
  bool playing, in_place;
  friend std::ostream& operator<<(std::ostream& o, const SteadyCase& c) { return o << c.what; }
};

class SteadyRepaint : public Repaint, public ::testing::WithParamInterface<SteadyCase> {
 protected:
  std::string Captions() const {
    return form->main_l.Caption + '|' + form->main_l2.Caption + '|' + form->score_l.Caption + '|' +
           form->score_l2.Caption;
  }
};

// A new text is rendered once and cached, so only the periods whose
// captions stay as they were are counted.
TEST_P(SteadyRepaint, AllocatesNothingWhileOnlyTheSceneMoves) {
  in_place_on_ = GetParam().in_place;
  if (GetParam().playing) Press(plat::vk::Return);
  Periods(200);
  // As the game runs: the check's full repaint is no part of it.
  plat::SetVerifyRepaint(false);
  int counted = 0;
  long allocations = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string captions = Captions();
    Advance(16);
    const bool same_text = Captions() == captions;
    alloc_count::Start();
    form->PaintChanged(client_, changed_, in_place_on_ ? &in_place_ : nullptr);
    const long n = alloc_count::Stop();
    if (same_text) ++counted, allocations += n;
  }
  EXPECT_GT(counted, 300);
  EXPECT_EQ(allocations, 0) << "over " << counted << " periods";
}

INSTANTIATE_TEST_SUITE_P(Cases, SteadyRepaint,
                         ::testing::Values(SteadyCase{"at the title", false, false},
                                           SteadyCase{"in play", true, false},
                                           SteadyCase{"in play, the scene in place", true, true}));

}  // namespace
