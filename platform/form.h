// The form: a fixed-size dialog-frame window and its controls. Key preview
// is off: OnKeyDown sees a key only when no control has the focus. Tab
// (without Ctrl) moves the focus among the showing focusable controls in tab
// order; activation gives the focus to the first of them when none has it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "platform/in_place.h"

namespace plat {

// Windows virtual-key codes the game and the controls use.
namespace vk {
inline constexpr uint16_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18,
                          Escape = 27, Space = 32, End = 35, Home = 36, Left = 37, Up = 38,
                          Right = 39, Down = 40, Delete = 46, Numpad0 = 96, Numpad9 = 105;
}

class TForm : public TWinControl {
 public:
  TForm();
  ~TForm() override;

  std::string Caption;  // CP932
  int32_t ScreenLeft = 0, ScreenTop = 0;
  int32_t ClientWidth = 0, ClientHeight = 0;
  TColor Color = clBtnFace;
  TControlFont Font;
  bool KeyPreview = false;
  const TBitmap* Icon = nullptr;

  std::function<void(uint16_t key, bool ctrl)> OnKeyDown;

  // The focus: a control, or nullptr for the form itself.
  TControl* ActiveControl() const { return active_; }
  void SetFocus(TControl* c);
  std::vector<TControl*> TabOrder;  // focusable controls, in tab order
  void Activate();

  // Input from the platform (or from tests). Key-ups go to the focused
  // control only. A mouse button's release goes to the control its press
  // went to; only the left button moves the focus.
  void KeyDown(uint16_t key, bool ctrl = false);
  void KeyUp(uint16_t key);
  void TextInput(const std::string& utf8);
  void MouseDown(int32_t x, int32_t y, TMouseButton button);
  void MouseUp(int32_t x, int32_t y, TMouseButton button);
  void MouseMove(int32_t x, int32_t y);

  // Paints the whole client area.
  void PaintClient(TBitmap& client);
  // Brings client up to date with what the form shows and lists, in changed
  // (cleared first), the client rectangles that differ from the last call:
  // all of it on the first call, after Invalidate, a size or colour change.
  // Only the controls whose bounds, visibility, look or picture changed
  // are repainted (with everything above and below them in those
  // rectangles). False when nothing changed, so that there is nothing to
  // present. The window calls it after each clock period; client must hold
  // what the previous call left there.
  // With in_place given (cleared first), the changed parts of InPlaceImage
  // that no other control lies over are not copied into client but listed
  // there, for the window to take from the image's picture where the image
  // shows; client keeps stale pixels there until something is painted over
  // them, so a window that needs all of client whole calls Invalidate first.
  // With VerifyRepaint() on, what the window shows (client, or client with
  // the in-place rectangles taken from the image) is checked against a full
  // repaint.
  bool PaintChanged(TBitmap& client, std::vector<TRect>& changed, std::vector<TRect>* in_place = nullptr);
  // The image whose picture the window may show straight from its memory
  // (the scene, which changes every clock period): its own child, not
  // windowed, shown 1:1 at its place.
  TImage* InPlaceImage = nullptr;
  // Writes into shown what the window shows at in_place rectangles (as
  // PaintChanged listed them): the in-place image's pixels.
  void CopyInPlace(const std::vector<TRect>& in_place, TBitmap& shown) const;
  void Invalidate() { invalid_ = true; }
  // A copy of the client area as it shows now.
  TBitmap Snapshot();

  void Close() { closed_ = true; }
  bool Closed() const { return closed_; }

  void Paint(TBitmap& client, const TRect& clip) override;

 private:
  void FocusNext();
  // Every change of the focus goes through here.
  void MoveFocus(TControl* c);
  void DropHiddenFocus();
  void FillUncovered(TBitmap& client, const TRect& clip);
  bool StartInPlace();
  void CheckShowsFull(const TBitmap& client, const std::vector<TRect>& changed, const std::vector<TRect>* in_place,
                      bool whole);
  TControl* active_ = nullptr;
  TControl* mouse_targets_[3] = {};  // by TMouseButton
  bool closed_ = false;
  bool invalid_ = true;
  TColor painted_color_ = clBtnFace;
  // Kept between calls so that a repaint allocates nothing.
  DirtyRects dirty_;
  std::vector<TRect> cover_;
  std::vector<std::pair<int32_t, int32_t>> spans_;
  InPlaceSplit in_place_split_;
  TBitmap verify_full_, verify_shown_;
  bool verify_shown_valid_ = false;
};

}  // namespace plat
