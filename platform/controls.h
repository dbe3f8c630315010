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

 protected:
  TRect ClientRect() const;

 private:
  TWinControl* parent_;
  std::string name_;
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

 private:
  // What an opaque label last painted, reused while nothing about it changes:
  // the status lines are repainted every frame with the same text.
  struct Look {
    std::string caption;
    int32_t height = 0, width = 0, font_height = 0;
    TColor font_color = 0, color = 0;
    bool bold = false, italic = false;
    TAlignment alignment = TAlignment::Left;
    TTextLayout layout = TTextLayout::Top;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look CurrentLook() const;
  void PaintText(TBitmap& target, const TRect& rect, const TRect& clip);
  Look cached_look_;
  TBitmap cached_;
};

class TImage : public TControl {
 public:
  using TControl::TControl;
  TBitmap Picture;
  TCanvas& Canvas() { return Picture.Canvas(); }
  bool Opaque() const override { return Picture.Width() >= Width && Picture.Height() >= Height; }
  void Paint(TBitmap& client, const TRect& clip) override;
};

// A group box: a flat frame with its caption in the top edge.
class TGroupBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string Caption;
  TControlFont Font;
  TColor Color = clBtnFace;
  void Paint(TBitmap& client, const TRect& clip) override;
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

 private:
  void ClampCaret();
  void ScrollToCaret();
  size_t caret_ = SIZE_MAX;  // a byte offset at a character boundary; end by default
  int32_t scroll_ = 0;       // pixels of the text scrolled out at the left; set by ScrollToCaret only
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

 private:
  bool Contains(int32_t x, int32_t y) const;
  bool mouse_pressed_ = false, pointer_over_ = false, space_pressed_ = false;
};

}  // namespace plat
