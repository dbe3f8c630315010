#include "platform/form.h"

#include <algorithm>

#include "platform/application.h"

namespace plat {

TForm::TForm() : TWinControl(nullptr, "Form") {}
TForm::~TForm() {
  // The present step after each clock period paints the main form.
  if (Application().MainForm() == this) Application().SetMainForm(nullptr);
}

void TForm::SetFocus(TControl* c) { active_ = (c && c->CanFocus()) ? c : nullptr; }

void TForm::Activate() {
  if (active_ && active_->CanFocus()) return;
  active_ = nullptr;
  for (TControl* c : TabOrder)
    if (c->CanFocus()) {
      active_ = c;
      return;
    }
}

void TForm::FocusNext() {
  std::vector<TControl*> able;
  for (TControl* c : TabOrder)
    if (c->CanFocus()) able.push_back(c);
  if (able.empty()) {
    active_ = nullptr;
    return;
  }
  auto it = std::find(able.begin(), able.end(), active_);
  active_ = (it == able.end() || std::next(it) == able.end()) ? able.front() : *std::next(it);
}

void TForm::KeyDown(uint16_t key, bool ctrl) {
  // A focused control that has since been hidden gives the keys back.
  if (active_ && !active_->CanFocus()) active_ = nullptr;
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

void TForm::TextInput(const std::string& utf8) {
  if (active_ && !active_->CanFocus()) active_ = nullptr;
  if (active_) Application().Dispatch([&] { active_->DoTextInput(utf8); });
}

void TForm::MouseDown(int32_t x, int32_t y) {
  TControl* target = ControlAt(x, y);
  mouse_target_ = target;
  if (target != this && target->CanFocus()) active_ = target;
  if (target != this) Application().Dispatch([&] { target->DoMouseDown(x, y); });
}

void TForm::MouseUp(int32_t x, int32_t y) {
  TControl* target = mouse_target_;
  mouse_target_ = nullptr;
  if (target && target != this) Application().Dispatch([&] { target->DoMouseUp(x, y); });
}

void TForm::Paint(TBitmap& client, const TRect& clip) {
  FillUncovered(client, clip);
  PaintChildren(client, clip);
}

// The form's colour only where no opaque child paints over it: most of the
// client area is the scene and the status labels, repainted every frame.
void TForm::FillUncovered(TBitmap& client, const TRect& clip) {
  std::vector<TRect> cover;
  for (TControl* c : Children())
    if (c->Visible && c->Opaque()) cover.push_back({c->Left, c->Top, c->Left + c->Width, c->Top + c->Height});
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (int32_t y = clip.Top; y < clip.Bottom; ++y) {
    spans.clear();
    for (const TRect& r : cover)
      if (y >= r.Top && y < r.Bottom) spans.emplace_back(r.Left, r.Right);
    std::sort(spans.begin(), spans.end());
    int32_t x = clip.Left;
    for (auto [l, r] : spans) {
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
  const bool whole = invalid_ || client.Width() != ClientWidth || client.Height() != ClientHeight;
  invalid_ = false;
  PaintClient(scratch_);
  if (whole) {
    client = scratch_;
    if (!client.Empty()) changed.push_back({0, 0, ClientWidth, ClientHeight});
    return !changed.empty();
  }
  // One rectangle per run of rows that differ, as wide as the form.
  for (int32_t y = 0; y < ClientHeight;) {
    auto differs = [&](int32_t row) {
      return !std::equal(scratch_.Row(row), scratch_.Row(row) + ClientWidth, client.Row(row));
    };
    if (!differs(y)) {
      ++y;
      continue;
    }
    int32_t end = y + 1;
    while (end < ClientHeight && differs(end)) ++end;
    for (int32_t r = y; r < end; ++r) std::copy(scratch_.Row(r), scratch_.Row(r) + ClientWidth, client.Row(r));
    changed.push_back({0, y, ClientWidth, end});
    y = end;
  }
  client.ClearDamage();
  return !changed.empty();
}

TBitmap TForm::Snapshot() {
  TBitmap b;
  PaintClient(b);
  return b;
}

}  // namespace plat
