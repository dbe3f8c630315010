#include "platform/form.h"

#include <algorithm>
#include <utility>

#include "platform/application.h"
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

bool TForm::PaintChanged(TBitmap& client, std::vector<TRect>& changed) {
  changed.clear();
  if (changed.capacity() < DirtyRects::kMaxRects) changed.reserve(DirtyRects::kMaxRects);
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
  } else {
    for (const TRect& r : dirty_.Rects()) Paint(client, r);
    changed.assign(dirty_.Rects().begin(), dirty_.Rects().end());
  }
  invalid_ = false;
  client.ClearDamage();
  if (VerifyRepaint()) {
    PaintClient(verify_full_);
    CheckSameAsFull("form", client, verify_full_);
  }
  return !changed.empty();
}

TBitmap TForm::Snapshot() {
  TBitmap b;
  PaintClient(b);
  return b;
}

}  // namespace plat
