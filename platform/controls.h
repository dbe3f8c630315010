// Controls of the form: labels, pictures, group-box panels, a one-line edit
// box and push buttons, with a plain classic-desktop look. Each control
// paints itself into the form's client picture; windowed controls (panels,
// edits, buttons) always lie above the graphic ones (labels, pictures).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dirty_rects.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/types.h"

namespace plat {

class TWinControl;

enum class TMouseButton { Left, Right, Middle };

struct TControlFont {
  int32_t Height = 12;  // character height in pixels
  TColor Color = clBlack;
  bool Bold = false, Italic = false;
  FontStyle Style() const { return {Height, 72, Bold, Italic}; }
  friend bool operator==(const TControlFont&, const TControlFont&) = default;
};

class TControl {
 public:
  TControl(TWinControl* parent, std::string name);
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  const std::string& Name() const { return name_; }
  TWinControl* Parent() const { return parent_; }

  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

  // Visible itself and every parent visible.
  bool Showing() const;
  // Position relative to the form's client area.
  int32_t ClientLeft() const;
  int32_t ClientTop() const;

  virtual bool IsWindowed() const { return false; }
  virtual bool CanFocus() const { return false; }
  // Whether painting covers every pixel of the control's rectangle.
  virtual bool Opaque() const { return false; }
  virtual void Paint(TBitmap& client, const TRect& clip) = 0;
  // The client rectangle Paint may write to: the control's own, or less.
  virtual TRect PaintsIn() { return ClientRect(); }

  // Input, delivered by the form. OnMouseDown fires for any mouse button.
  std::function<void()> OnMouseDown;
  virtual void DoMouseDown(int32_t x, int32_t y, TMouseButton button);  // client coordinates
  virtual void DoMouseUp(int32_t x, int32_t y, TMouseButton button);
  // The pointer moved while the left button, pressed on this control, is held.
  virtual void DoMouseMove(int32_t x, int32_t y);
  virtual void DoKeyDown(uint16_t vk);
  virtual void DoKeyUp(uint16_t vk);
  virtual void DoTextInput(const std::string& utf8);
  // The keyboard focus has left this control.
  virtual void DoExit();

  // Change tracking, for the form's partial repaint (control_changes.cpp).
  // Adds to dirty the client rectangles whose pixels may differ from what
  // the control painted at the previous call, and remembers what it shows
  // now as painted. TForm::PaintChanged calls it for each child after each
  // clock period, then repaints what was added.
  virtual void CollectChanges(DirtyRects& dirty);

 protected:
  TRect ClientRect() const;
  // Whether what the control paints inside its rectangle (text, colours,
  // focus...) changed since the previous call; remembers the new look.
  // Everything Paint reads belongs in it (an edit's scroll offset too), or
  // a change shows only when something else repaints the control.
  virtual bool TakeLookChange() { return false; }
  // Adds the client rectangles written since the previous call by drawing
  // that is no part of the look (a picture's damage log), or only forgets
  // them when dirty is null.
  virtual void TakeContentDamage(DirtyRects*) {}

 private:
  TWinControl* parent_;
  std::string name_;
  TRect painted_rect_;  // client rectangle at the previous CollectChanges
  bool painted_showing_ = false;
};

// A control that holds children.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  bool IsWindowed() const override { return true; }
  bool Opaque() const override { return true; }
  const std::vector<TControl*>& Children() const { return children_; }
  void AddChild(TControl* c) { children_.push_back(c); }
  // Graphic children first, then windowed ones, each in creation order.
  void PaintChildren(TBitmap& client, const TRect& clip);
  // The topmost showing control at a client point (this one if no child).
  TControl* ControlAt(int32_t x, int32_t y);
  // Its own changes, then its children's.
  void CollectChanges(DirtyRects& dirty) override;

 private:
  std::vector<TControl*> children_;
};

enum class TAlignment { Left, Center };
enum class TTextLayout { Top, Center, Bottom };

class TLabel : public TControl {
 public:
  using TControl::TControl;
  std::string Caption;  // CP932
  TControlFont Font;
  TColor Color = clBtnFace;
  bool Transparent = false;
  bool AutoSize = false;  // width and height follow the caption
  TAlignment Alignment = TAlignment::Left;
  TTextLayout Layout = TTextLayout::Top;
  bool Opaque() const override { return !Transparent; }
  void Paint(TBitmap& client, const TRect& clip) override;
  // A transparent label writes only its text's box.
  TRect PaintsIn() override;
  // Fits the size to the caption first when AutoSize is on.
  void CollectChanges(DirtyRects& dirty) override;

 protected:
  bool TakeLookChange() override;

 private:
  // What the label looks like, as last painted: once for the picture of an
  // opaque label, reused while nothing about it changes (the status lines
  // are set every tick to the same text), once for change tracking.
  struct Look {
    std::string caption;
    int32_t height = -1, width = -1;
    TControlFont font;
    TColor color = 0;
    bool transparent = false;
    TAlignment alignment = TAlignment::Left;
    TTextLayout layout = TTextLayout::Top;
  };
  // Updates look to the label's present one (without allocating once the
  // caption's storage is large enough); true when anything differed.
  bool TakeLook(Look& look) const;
  void FitCaption();
  // The part of the caption that shows when laid out in rect, and its box.
  const std::string& PlaceText(const TRect& rect, TRect& box);
  void PaintText(TBitmap& target, const TRect& rect, const TRect& clip);
  std::string cut_caption_;  // the part of a caption too long to lay out whole
  Look cached_look_, painted_look_, placed_look_;
  TRect placed_box_;  // the text's box at placed_look_, in the label's own coordinates
  TBitmap cached_;
};

class TImage : public TControl {
 public:
  using TControl::TControl;
  TBitmap Picture;
  TCanvas& Canvas() { return Picture.Canvas(); }
  bool Opaque() const override { return Picture.Width() >= Width && Picture.Height() >= Height; }
  void Paint(TBitmap& client, const TRect& clip) override;

 protected:
  // The picture's size; its writes come from its damage log, which the
  // form, as the picture's painter, clears.
  bool TakeLookChange() override;
  void TakeContentDamage(DirtyRects* dirty) override;

 private:
  int32_t painted_width_ = -1, painted_height_ = -1;
};

// A group box: a flat frame with its caption in the top edge.
class TGroupBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string Caption;
  TControlFont Font;
  TColor Color = clBtnFace;
  void Paint(TBitmap& client, const TRect& clip) override;

 protected:
  bool TakeLookChange() override;

 private:
  struct Look {
    std::string caption;
    TControlFont font;
    TColor color = 0;
  } painted_;
};

// A one-line edit box. MaxLength counts CP932 bytes (0: no limit); control
// characters and characters without a CP932 form are refused. A text wider
// than the box scrolls sideways to keep the caret in view.
class TEdit : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string Text;  // CP932
  int32_t MaxLength = 0;
  TControlFont Font;
  bool CanFocus() const override { return Showing(); }
  void Paint(TBitmap& client, const TRect& clip) override;
  void DoKeyDown(uint16_t vk) override;
  void DoTextInput(const std::string& utf8) override;
  bool Focused() const;
  size_t CaretPos() const { return caret_; }

 protected:
  bool TakeLookChange() override;

 private:
  void ClampCaret();
  void ScrollToCaret();
  size_t caret_ = SIZE_MAX;  // a byte offset at a character boundary; end by default
  int32_t scroll_ = 0;       // pixels of the text scrolled out at the left; set by ScrollToCaret only
  struct Look {
    std::string text;
    size_t caret = 0;
    int32_t scroll = 0;
    bool focused = false;
    TControlFont font;
  } painted_;
};

// A push button, as on the desktop: the left mouse button presses it, it
// looks pressed while the pointer stays over it, and a release over it
// clicks; when focused, Space presses it and its release
// clicks, Enter clicks at once. Losing the focus lets a press go unclicked.
class TButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string Caption;
  TControlFont Font;
  std::function<void()> OnClick;
  bool CanFocus() const override { return Showing(); }
  void Paint(TBitmap& client, const TRect& clip) override;
  void DoMouseDown(int32_t x, int32_t y, TMouseButton button) override;
  void DoMouseUp(int32_t x, int32_t y, TMouseButton button) override;
  void DoMouseMove(int32_t x, int32_t y) override;
  void DoKeyDown(uint16_t vk) override;
  void DoKeyUp(uint16_t vk) override;
  void DoExit() override;
  void Click();
  bool Pressed() const { return (mouse_pressed_ && pointer_over_) || space_pressed_; }

 protected:
  bool TakeLookChange() override;

 private:
  bool Focused() const;
  bool Contains(int32_t x, int32_t y) const;
  bool mouse_pressed_ = false, pointer_over_ = false, space_pressed_ = false;
  struct Look {
    std::string caption;
    bool pressed = false, focused = false;
    TControlFont font;
  } painted_;
};

}  // namespace plat
