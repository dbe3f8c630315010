#include "platform/form.h"

#include <algorithm>
#include <utility>

#include "platform/application.h"
#include "platform/rects.h"
#include "platform/verify.h"

namespace plat {

TForm::TForm() : TWinControl(nullptr, "Form") {}
TForm::~TForm() {
  // The present step after each clock period paints the main form.
  if (Application().MainForm() == this) Application().SetMainForm(nullptr);
}

void TForm::SetFocus(TControl* c) { MoveFocus((c && c->CanFocus()) ? c : nullptr); }

void TForm::MoveFocus(TControl* c) {
  TControl* old = active_;
  active_ = c;
  if (old && old != c) old->DoExit();
}

// A focused control that has since been hidden gives the keys back.
void TForm::DropHiddenFocus() {
  if (active_ && !active_->CanFocus()) MoveFocus(nullptr);
}

void TForm::Activate() {
  if (active_ && active_->CanFocus()) return;
  for (TControl* c : TabOrder)
    if (c->CanFocus()) {
      MoveFocus(c);
      return;
    }
  MoveFocus(nullptr);
}

void TForm::FocusNext() {
  std::vector<TControl*> able;
  for (TControl* c : TabOrder)
    if (c->CanFocus()) able.push_back(c);
  if (able.empty()) {
    MoveFocus(nullptr);
    return;
  }
  auto it = std::find(able.begin(), able.end(), active_);
  MoveFocus((it == able.end() || std::next(it) == able.end()) ? able.front() : *std::next(it));
}

void TForm::KeyDown(uint16_t key, bool ctrl) {
  DropHiddenFocus();
  if (key == vk::Tab && !ctrl) {
    FocusNext();
    return;
  }
  Application().Dispatch([&] {
    if (active_)
      active_->DoKeyDown(key);
    else if (OnKeyDown)
      OnKeyDown(key, ctrl);
  });
}

void TForm::KeyUp(uint16_t key) {
  DropHiddenFocus();
  if (active_ && key != vk::Tab) Application().Dispatch([&] { active_->DoKeyUp(key); });
}

void TForm::TextInput(const std::string& utf8) {
  DropHiddenFocus();
  if (active_) Application().Dispatch([&] { active_->DoTextInput(utf8); });
}

void TForm::MouseDown(int32_t x, int32_t y, TMouseButton button) {
  TControl* target = ControlAt(x, y);
  mouse_targets_[static_cast<int>(button)] = target;
  if (target == this) return;
  if (button == TMouseButton::Left && target->CanFocus()) MoveFocus(target);
  Application().Dispatch([&] { target->DoMouseDown(x, y, button); });
}

void TForm::MouseUp(int32_t x, int32_t y, TMouseButton button) {
  TControl* target = std::exchange(mouse_targets_[static_cast<int>(button)], nullptr);
  if (target && target != this) Application().Dispatch([&] { target->DoMouseUp(x, y, button); });
}

void TForm::MouseMove(int32_t x, int32_t y) {
  TControl* target = mouse_targets_[static_cast<int>(TMouseButton::Left)];
  if (target && target != this) Application().Dispatch([&] { target->DoMouseMove(x, y); });
}

void TForm::Paint(TBitmap& client, const TRect& clip) {
  FillUncovered(client, clip);
  PaintChildren(client, clip);
}

// The form's colour only where no opaque child paints over it: most of the
// client area is the scene and the status labels.
void TForm::FillUncovered(TBitmap& client, const TRect& clip) {
  cover_.clear();
  for (TControl* c : Children())
    if (c->Visible && c->Opaque()) {
      const TRect r{c->Left, c->Top, c->Left + c->Width, c->Top + c->Height};
      // Most repaints lie inside the scene: nothing of the form shows there.
      if (r.Left <= clip.Left && r.Top <= clip.Top && r.Right >= clip.Right && r.Bottom >= clip.Bottom) return;
      cover_.push_back(r);
    }
  for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
    spans_.clear();
    for (const TRect& r : cover_)
      if (y >= r.Top && y < r.Bottom) spans_.emplace_back(r.Left, r.Right);
    std::sort(spans_.begin(), spans_.end());
    int32_t x = clip.Left;
    for (auto [l, r] : spans_) {
      if (l > x) client.Fill({x, y, std::min(l, clip.Right), y + 1}, Color);
      x = std::max(x, r);
      if (x >= clip.Right) break;
    }
    if (x < clip.Right) client.Fill({x, y, clip.Right, y + 1}, Color);
  }
}

void TForm::PaintClient(TBitmap& client) {
  if (client.Width() != ClientWidth || client.Height() != ClientHeight)
    client.SetSize(ClientWidth, ClientHeight, Color);
  Paint(client, {0, 0, ClientWidth, ClientHeight});
}

bool TForm::PaintChanged(TBitmap& client, std::vector<TRect>& changed, std::vector<TRect>* in_place) {
  // A dirty rectangle splits into at most a few pieces around the image.
  constexpr size_t kMaxPieces = DirtyRects::kMaxRects * 8;
  changed.clear();
  if (changed.capacity() < kMaxPieces) changed.reserve(kMaxPieces);
  if (in_place) {
    in_place->clear();
    if (in_place->capacity() < kMaxPieces) in_place->reserve(kMaxPieces);
  }
  const TRect all{0, 0, ClientWidth, ClientHeight};
  const bool whole = invalid_ || client.Width() != ClientWidth || client.Height() != ClientHeight ||
                     Color != painted_color_;
  // Until this call has painted, the next one paints everything: a text
  // that failed to draw must not leave a stale rectangle behind.
  invalid_ = true;
  painted_color_ = Color;
  // Taken even for a whole repaint, so that the next call starts from it.
  dirty_.Reset(all);
  for (TControl* c : Children()) c->CollectChanges(dirty_);
  if (whole) {
    PaintClient(client);
    if (!client.Empty()) changed.push_back(all);
  } else if (in_place && StartInPlace()) {
    for (const TRect& r : dirty_.Rects()) {
      const size_t first = changed.size();
      in_place_split_.Split(r, changed, *in_place);
      for (size_t i = first; i < changed.size(); ++i) Paint(client, changed[i]);
    }
  } else {
    for (const TRect& r : dirty_.Rects()) Paint(client, r);
    changed.assign(dirty_.Rects().begin(), dirty_.Rects().end());
  }
  invalid_ = false;
  client.ClearDamage();
  if (VerifyRepaint()) CheckShowsFull(client, changed, in_place, whole);
  return !changed.empty() || (in_place && !in_place->empty());
}

// The image's shown area and the controls painted over it: those after it
// in paint order (controls first, then windowed controls).
bool TForm::StartInPlace() {
  const TImage* image = InPlaceImage;
  if (!image || !image->Visible || image->Parent() != this || image->Picture.Empty()) return false;
  const TRect bounds{image->Left, image->Top, image->Left + image->Width, image->Top + image->Height};
  const TRect picture{image->Left, image->Top, image->Left + image->Picture.Width(),
                      image->Top + image->Picture.Height()};
  in_place_split_.Reset(Intersect(Intersect(bounds, picture), {0, 0, ClientWidth, ClientHeight}));
  bool over = false;
  for (int pass = 0; pass < 2; ++pass)
    for (TControl* c : Children()) {
      if (c->IsWindowed() != (pass == 1)) continue;
      if (c == image)
        over = true;
      else if (over && c->Visible)
        in_place_split_.AddOver(c->PaintsIn());
    }
  return true;
}

// What the window shows after this call must be a full repaint: client,
// with the in-place rectangles taken from the image's picture.
void TForm::CheckShowsFull(const TBitmap& client, const std::vector<TRect>& changed,
                           const std::vector<TRect>* in_place, bool whole) {
  PaintClient(verify_full_);
  if (!in_place) {
    verify_shown_valid_ = false;
    CheckSameAsFull("form", client, verify_full_);
    return;
  }
  // Until in-place rectangles are listed, client is all of what shows.
  if (whole || !verify_shown_valid_) {
    verify_shown_ = client;
  } else {
    for (const TRect& r : changed)
      for (int32_t y = r.Top; y < r.Bottom; ++y)
        std::copy(client.Row(y) + r.Left, client.Row(y) + r.Right, verify_shown_.Row(y) + r.Left);
  }
  verify_shown_valid_ = true;
  CopyInPlace(*in_place, verify_shown_);
  CheckSameAsFull("form", verify_shown_, verify_full_);
}

void TForm::CopyInPlace(const std::vector<TRect>& in_place, TBitmap& shown) const {
  if (in_place.empty()) return;
  const TImage& image = *InPlaceImage;
  for (const TRect& r : in_place)
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
      const uint32_t* from = image.Picture.Row(y - image.Top) - image.Left;
      std::copy(from + r.Left, from + r.Right, shown.Row(y) + r.Left);
    }
}

TBitmap TForm::Snapshot() {
  TBitmap b;
  PaintClient(b);
  return b;
}

}  // namespace plat
