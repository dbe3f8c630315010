#include "platform/form.h"

#include <algorithm>

#include "platform/application.h"

namespace plat {

TForm::TForm() : TWinControl(nullptr, "Form") {}
TForm::~TForm() = default;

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
      active_->KeyDown(key);
    else if (OnKeyDown)
      OnKeyDown(key, ctrl);
  });
}

void TForm::TextInput(const std::string& utf8) {
  if (active_ && !active_->CanFocus()) active_ = nullptr;
  if (active_) Application().Dispatch([&] { active_->TextInput(utf8); });
}

void TForm::MouseDown(int32_t x, int32_t y) {
  TControl* target = ControlAt(x, y);
  mouse_target_ = target;
  if (target != this && target->CanFocus()) active_ = target;
  if (target != this) Application().Dispatch([&] { target->MouseDown(x, y); });
}

void TForm::MouseUp(int32_t x, int32_t y) {
  TControl* target = mouse_target_;
  mouse_target_ = nullptr;
  if (target && target != this) Application().Dispatch([&] { target->MouseUp(x, y); });
}

void TForm::Paint(TBitmap& client, const TRect& clip) {
  client.Fill(clip, Color);
  PaintChildren(client, clip);
}

void TForm::PaintClient(TBitmap& client) {
  if (client.Width() != ClientWidth || client.Height() != ClientHeight)
    client.SetSize(ClientWidth, ClientHeight, Color);
  Paint(client, {0, 0, ClientWidth, ClientHeight});
}

TBitmap TForm::Snapshot() {
  TBitmap b;
  PaintClient(b);
  return b;
}

}  // namespace plat
