// The platform's edit box and push button on a test form, as a desktop
// user drives them: the edit scrolls to keep its caret in view; a button
// answers the left mouse button only, Space on its release, Enter at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/text.h"
#include "tests/edit_view.h"

namespace {

using plat::TMouseButton;
namespace vk = plat::vk;

// Googletest builds a new fixture for each TEST_F, so nothing carries over between tests; within
// one test the table loops must reset focus, text and count themselves.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Application().Initialize(plat::RunMode::Headless);
    form.ClientWidth = 300;
    form.ClientHeight = 120;
    // The name box of the game's entry panel.
    edit.SetBounds(20, 10, 125, 30);
    edit.Font = {24, plat::clWindowText, true, false};
    edit.MaxLength = 8;
    button.SetBounds(20, 60, 109, 25);
    button.Caption = "OK";
    button.OnClick = [this] { ++clicks; };
    form.TabOrder = {&edit, &button};
  }

  // The form comes before its controls because both take its address when they are constructed,
  // and because members are destroyed in reverse order, so the form outlives them.
  plat::TForm form;
  plat::TEdit edit{&form, "edit"};
  plat::TButton button{&form, "button"};
  int clicks = 0;
};

// ---- The edit box ----------------------------------------------------------

struct Step {
  uint16_t key;      // 0: type text instead
  const char* text;  // UTF-8
};

struct EditCase {
  const char* what;
  std::vector<Step> steps;
  bool scrolled;                  // the text's start is out of view
  std::optional<bool> shows_end;  // the last letter is wholly in view; unset: either
};

// Runs each case on two boxes in step: the 125-pixel one and a wide twin that serves as the
// reference for the same text. Compare then gives how far the narrow box's picture is shifted
// against the twin's, and where caret and ink fall. Eight W's overflow the narrow box, so Home
// shows the start without the end, and End the reverse.
TEST_F(Controls, TheEditKeepsItsCaretInView) {
  const Step w8{0, "WWWWWWWW"};
  const EditCase cases[] = {
      {"a short name", {{0, "Ann"}}, false, true},
      {"eight wide letters", {w8}, true, true},
      {"typed one by one",
       {{0, "W"}, {0, "W"}, {0, "W"}, {0, "W"}, {0, "W"}, {0, "W"}, {0, "W"}, {0, "W"}},
       true,
       true},
      {"Home", {w8, {vk::Home, nullptr}}, false, false},
      {"Home, then End", {w8, {vk::Home, nullptr}, {vk::End, nullptr}}, true, true},
      {"Left five times", {w8, {vk::Left, nullptr}, {vk::Left, nullptr}, {vk::Left, nullptr},
                           {vk::Left, nullptr}, {vk::Left, nullptr}}, true, std::nullopt},
      // Past the left edge the text comes back by a third of the box.
      {"Left seven times", {w8, {vk::Left, nullptr}, {vk::Left, nullptr}, {vk::Left, nullptr},
                            {vk::Left, nullptr}, {vk::Left, nullptr}, {vk::Left, nullptr},
                            {vk::Left, nullptr}}, true, false},
      {"Left eight times", {w8, {vk::Left, nullptr}, {vk::Left, nullptr}, {vk::Left, nullptr},
                            {vk::Left, nullptr}, {vk::Left, nullptr}, {vk::Left, nullptr},
                            {vk::Left, nullptr}, {vk::Left, nullptr}}, false, false},
      {"Backspace until it fits", {w8, {vk::Back, nullptr}, {vk::Back, nullptr}, {vk::Back, nullptr},
                                   {vk::Back, nullptr}}, false, true},
      {"a double-byte end", {{0, "WWWW漢字"}}, true, true},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The edit and its form live on through the loop while the wide twin is made anew, so the
    // narrow box must be emptied here or the last case's text would still be in it.
    edit.Text.clear();
    form.SetFocus(&edit);
    edittest::WideEdit wide(edit);
    wide.form.SetFocus(&wide.edit);
    for (const Step& s : c.steps)
      for (plat::TForm* f : {&form, &wide.form}) s.key ? f->KeyDown(s.key) : f->TextInput(s.text);
    ASSERT_EQ(edit.Text, wide.edit.Text);
    const edittest::View v = edittest::Compare(form.Snapshot(), edit, wide);
    const plat::TRect in = edittest::Inside(edit);
    ASSERT_GE(v.scroll, 0) << "the box shows a window of the text as drawn in full";
    EXPECT_GE(v.caret, in.Left) << "caret in view";
    EXPECT_LT(v.caret, in.Right) << "caret in view";
    EXPECT_EQ(v.scroll > 0, c.scrolled) << "scrolled by " << v.scroll;
    // Asks whether an expectation is given, not whether it is true; the false of the Home case is
    // still checked against the picture.
    if (c.shows_end) {
      EXPECT_EQ(v.ink_right < in.Right, *c.shows_end)
          << "last ink at " << v.ink_right << ", inside ends at " << in.Right;
    }
    if (!c.scrolled) {
      EXPECT_GE(v.ink_left, in.Left) << "the first letter in view";
    }
  }
}

// Scrolling is the box's own: the focus leaving it keeps what it shows.
TEST_F(Controls, TheEditKeepsItsScrollWithoutTheFocus) {
  form.SetFocus(&edit);
  edit.Text.clear();
  form.TextInput("WWWWWWWW");
  form.SetFocus(&button);
  edittest::WideEdit wide(edit);
  wide.form.SetFocus(&wide.edit);
  wide.form.TextInput("WWWWWWWW");
  // The wide box has its caret; this one, unfocused, has none.
  const plat::TBitmap shown = form.Snapshot();
  // Giving the focus back adds the caret and should change nothing else. The picture taken without
  // the focus is then compared pixel by pixel with one taken after this.
  form.SetFocus(&edit);
  const edittest::View focused = edittest::Compare(form.Snapshot(), edit, wide);
  // Without a scroll there would be nothing to lose, and a box that jumped back to its start would
  // pass unnoticed.
  ASSERT_GT(focused.scroll, 0);
  int differing = 0;
  const plat::TRect in = edittest::Inside(edit);
  const plat::TBitmap now = form.Snapshot();
  for (int32_t y = in.Top; y < in.Bottom; ++y)
    for (int32_t x = in.Left; x < in.Right; ++x) differing += shown.Pixel(x, y) != now.Pixel(x, y);
  EXPECT_GT(differing, 0) << "the caret";
  // A caret one pixel wide can change at most as many pixels as the inside is high. Text that
  // moved would change letter edges in many columns and exceed that.
  EXPECT_LE(differing, in.Bottom - in.Top) << "one column at most: the text did not move";
}

// ---- The push button --------------------------------------------------------

enum class Ev { LeftDown, LeftUp, LeftUpOutside, MoveOutside, MoveInside, RightDown, RightUp,
                MiddleDown, MiddleUp, SpaceDown, SpaceUp, EnterDown, Tab, Focus };

struct ButtonCase {
  const char* what;
  std::vector<Ev> events;
  int clicks;
  bool focused, pressed;  // afterwards
};

// The edit has the focus when a case begins, so focused is true only if the events moved it: a
// left press does, a right or middle one does not. In the first Tab case Space goes down on the
// button, Tab moves the focus to the edit, and the release comes while the edit has it, so no
// click is counted.
TEST_F(Controls, TheButtonAnswersAsOnTheDesktop) {
  using enum Ev;
  const ButtonCase cases[] = {
      {"left click", {LeftDown, LeftUp}, 1, true, false},
      {"left press", {LeftDown}, 0, true, true},
      {"left released outside", {LeftDown, LeftUpOutside}, 0, true, false},
      {"pointer moved off during a left press", {LeftDown, MoveOutside}, 0, true, false},
      {"and back on", {LeftDown, MoveOutside, MoveInside}, 0, true, true},
      {"and released there", {LeftDown, MoveOutside, MoveInside, LeftUp}, 1, true, false},
      {"released off after moving", {LeftDown, MoveOutside, LeftUpOutside}, 0, true, false},
      {"pointer moving without a press", {MoveInside, MoveOutside}, 0, false, false},
      {"right click", {RightDown, RightUp}, 0, false, false},
      {"middle click", {MiddleDown, MiddleUp}, 0, false, false},
      {"right click inside a left press", {LeftDown, RightDown, RightUp, LeftUp}, 1, true, false},
      {"right click on the focused button", {Focus, RightDown, RightUp}, 0, true, false},
      {"Space pressed", {Focus, SpaceDown}, 0, true, true},
      {"Space held", {Focus, SpaceDown, SpaceDown, SpaceDown}, 0, true, true},
      {"Space pressed and released", {Focus, SpaceDown, SpaceUp}, 1, true, false},
      {"Space held, then released", {Focus, SpaceDown, SpaceDown, SpaceDown, SpaceUp}, 1, true, false},
      {"Space released without a press", {Focus, SpaceUp}, 0, true, false},
      {"Space while another control has the focus", {SpaceDown, SpaceUp}, 0, false, false},
      {"Space released after Tab moved the focus", {Focus, SpaceDown, Tab, SpaceUp}, 0, false, false},
      {"and back with Tab", {Focus, SpaceDown, Tab, SpaceUp, Tab}, 0, true, false},
      {"Enter", {Focus, EnterDown}, 1, true, false},
      {"Enter held", {Focus, EnterDown, EnterDown, EnterDown}, 3, true, false},
      {"Tab away during a left press", {LeftDown, Tab, LeftUp}, 0, false, false},
  };
  // The point is (30, 70). Adding 40 gives y 110, below the button's end at 85 and still within
  // the form's 120 rows, so the outside events land on the form but on neither control.
  const int32_t x = button.Left + 10, y = button.Top + 10;
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.what);
    form.SetFocus(&edit);
    clicks = 0;
    for (Ev e : c.events) {
      switch (e) {
        case LeftDown: form.MouseDown(x, y, TMouseButton::Left); break;
        case LeftUp: form.MouseUp(x, y, TMouseButton::Left); break;
        case LeftUpOutside: form.MouseUp(x, y + 40, TMouseButton::Left); break;
        case MoveOutside: form.MouseMove(x, y + 40); break;
        case MoveInside: form.MouseMove(x + 1, y); break;
        case RightDown: form.MouseDown(x, y, TMouseButton::Right); break;
        case RightUp: form.MouseUp(x, y, TMouseButton::Right); break;
        case MiddleDown: form.MouseDown(x, y, TMouseButton::Middle); break;
        case MiddleUp: form.MouseUp(x, y, TMouseButton::Middle); break;
        case SpaceDown: form.KeyDown(vk::Space); break;
        case SpaceUp: form.KeyUp(vk::Space); break;
        case EnterDown: form.KeyDown(vk::Return); break;
        case Tab: form.KeyDown(vk::Tab); break;
        case Focus: form.SetFocus(&button); break;
      }
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(form.ActiveControl() == &button, c.focused);
    EXPECT_EQ(button.Pressed(), c.pressed);
    // Leave no press behind for the next case.
    form.MouseUp(x, y + 40, TMouseButton::Left);
    form.SetFocus(&edit);
  }
}

// Pressed, the button looks pushed in: its caption moves a pixel down and
// right; released, it looks as before.
TEST_F(Controls, APressedButtonLooksPushedIn) {
  // The focus is given before the first picture, so any mark of it is in both and the press is the
  // one difference left.
  form.SetFocus(&button);
  const plat::TBitmap up = form.Snapshot();
  form.KeyDown(vk::Space);
  const plat::TBitmap down = form.Snapshot();
  int moved = 0, same = 0;
  // Four pixels are left out at each edge, which keeps the border out of the count and the lookup
  // one pixel down and right inside the button: columns 24 to 124 are read, and 125 is still short
  // of the end at 129.
  for (int32_t y = button.Top + 4; y < button.Top + button.Height - 4; ++y)
    for (int32_t x = button.Left + 4; x < button.Left + button.Width - 4; ++x) {
      // Face-coloured pixels are skipped, since they could match whatever the caption did and hide
      // a caption that stayed put.
      if (up.Pixel(x, y) == plat::clBtnFace) continue;
      ++moved;
      same += down.Pixel(x + 1, y + 1) == up.Pixel(x, y);
    }
  // A blank caption would give 0 equal to 0 below and pass, so a minimum of ink is required first.
  ASSERT_GT(moved, 20) << "the caption has ink";
  EXPECT_EQ(same, moved);
  form.KeyUp(vk::Space);
  const plat::TBitmap after = form.Snapshot();
  for (int32_t y = button.Top; y < button.Top + button.Height; ++y)
    for (int32_t x = button.Left; x < button.Left + button.Width; ++x)
      ASSERT_EQ(after.Pixel(x, y), up.Pixel(x, y)) << x << "," << y;
}

}  // namespace
