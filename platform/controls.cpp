#include "platform/controls.h"

#include <algorithm>

#include "platform/form.h"
#include "platform/text.h"

namespace plat {
namespace {

TRect Intersect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}

bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

void FillClipped(TBitmap& client, const TRect& r, const TRect& clip, TColor c) {
  client.Fill(Intersect(r, clip), c);
}

// A one-pixel frame: top-left colour, bottom-right colour.
void Frame(TBitmap& client, const TRect& r, const TRect& clip, TColor tl, TColor br) {
  FillClipped(client, {r.Left, r.Top, r.Right, r.Top + 1}, clip, tl);
  FillClipped(client, {r.Left, r.Top, r.Left + 1, r.Bottom}, clip, tl);
  FillClipped(client, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, clip, br);
  FillClipped(client, {r.Right - 1, r.Top, r.Right, r.Bottom}, clip, br);
}

constexpr TColor kHighlight = 0xFFFFFF, kShadow = 0x808080, kDarkShadow = 0x404040;

}  // namespace

// ---- TControl --------------------------------------------------------------

TControl::TControl(TWinControl* parent, std::string name) : parent_(parent), name_(std::move(name)) {
  if (parent_) parent_->AddChild(this);
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->Visible) return false;
  return true;
}

int32_t TControl::ClientLeft() const {
  return (parent_ && parent_->Parent() ? parent_->ClientLeft() : 0) + Left;
}
int32_t TControl::ClientTop() const {
  return (parent_ && parent_->Parent() ? parent_->ClientTop() : 0) + Top;
}

TRect TControl::ClientRect() const {
  return {ClientLeft(), ClientTop(), ClientLeft() + Width, ClientTop() + Height};
}

void TControl::DoMouseDown(int32_t, int32_t) {
  if (OnMouseDown) OnMouseDown();
}
void TControl::DoMouseUp(int32_t, int32_t) {}
void TControl::DoKeyDown(uint16_t) {}
void TControl::DoTextInput(const std::string&) {}

// ---- TWinControl -----------------------------------------------------------

void TWinControl::PaintChildren(TBitmap& client, const TRect& clip) {
  for (int pass = 0; pass < 2; ++pass)
    for (TControl* c : children_)
      if (c->Visible && c->IsWindowed() == (pass == 1)) c->Paint(client, clip);
}

TControl* TWinControl::ControlAt(int32_t x, int32_t y) {
  for (int pass = 1; pass >= 0; --pass)
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      TControl* c = *it;
      if (!c->Visible || c->IsWindowed() != (pass == 1)) continue;
      TRect r = {c->ClientLeft(), c->ClientTop(), c->ClientLeft() + c->Width, c->ClientTop() + c->Height};
      if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) continue;
      if (auto* w = dynamic_cast<TWinControl*>(c)) return w->ControlAt(x, y);
      return c;
    }
  return this;
}

// ---- TLabel ----------------------------------------------------------------

TLabel::Look TLabel::CurrentLook() const {
  return {Caption, Height, Width, Font.Height, Font.Color, Color, Font.Bold, Font.Italic, Alignment, Layout};
}

// The caption inside rect, aligned as set, drawn only within clip.
void TLabel::PaintText(TBitmap& target, const TRect& rect, const TRect& clip) {
  if (Caption.empty()) return;
  // No character is narrower than a pixel, so a label shows at most as many
  // as it is wide: a longer caption is laid out only in the part that shows.
  const size_t can_show = static_cast<size_t>(std::max(Width, 0)) + 1;
  const std::string shown(Alignment == TAlignment::Center ? Cp932Middle(Caption, can_show)
                                                          : Cp932Head(Caption, can_show));
  FontStyle style = Font.Style();
  int32_t tw = TextWidthPx(shown, style), th = TextHeightPx(shown, style);
  int32_t x = Alignment == TAlignment::Center ? rect.Left + (Width - tw) / 2 : rect.Left;
  int32_t y = Layout == TTextLayout::Top      ? rect.Top
              : Layout == TTextLayout::Bottom ? rect.Bottom - th
                                              : rect.Top + (Height - th) / 2;
  DrawTextPx(target, clip, x, y, shown, style, Font.Color, false, 0);
}

void TLabel::Paint(TBitmap& client, const TRect& clip) {
  if (AutoSize) {
    Width = TextWidthPx(Caption, Font.Style());
    Height = TextHeightPx(Caption, Font.Style());
  }
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  if (Transparent) {
    PaintText(client, r, inner);
    return;
  }
  Look look = CurrentLook();
  if (!(look == cached_look_) || cached_.Width() != Width || cached_.Height() != Height) {
    cached_.SetSize(Width, Height, Color);
    PaintText(cached_, {0, 0, Width, Height}, {0, 0, Width, Height});
    cached_look_ = std::move(look);
  }
  client.Canvas().CopyRect(inner, cached_.Canvas(),
                           {inner.Left - r.Left, inner.Top - r.Top, inner.Right - r.Left, inner.Bottom - r.Top});
}

// ---- TImage ----------------------------------------------------------------

void TImage::Paint(TBitmap& client, const TRect& clip) {
  TRect r = Intersect(ClientRect(), clip);
  if (IsEmpty(r) || Picture.Empty()) return;
  client.Canvas().CopyRect(r, Picture.Canvas(),
                           {r.Left - ClientLeft(), r.Top - ClientTop(), r.Right - ClientLeft(),
                            r.Bottom - ClientTop()});
}

// ---- TGroupBox -------------------------------------------------------------

void TGroupBox::Paint(TBitmap& client, const TRect& clip) {
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  client.Fill(inner, Color);
  FontStyle style = Font.Style();
  int32_t th = TextHeightPx(Caption, style);
  TRect frame = {r.Left, r.Top + th / 2, r.Right, r.Bottom};
  Frame(client, frame, inner, kShadow, kShadow);
  if (!Caption.empty()) {
    int32_t tw = TextWidthPx(Caption, style);
    client.Fill(Intersect({r.Left + 7, r.Top, r.Left + 9 + tw, r.Top + th}, inner), Color);
    DrawTextPx(client, inner, r.Left + 8, r.Top, Caption, style, Font.Color, false, 0);
  }
  PaintChildren(client, inner);
}

// ---- TEdit -----------------------------------------------------------------

bool TEdit::Focused() const {
  const TControl* c = this;
  while (c->Parent()) c = c->Parent();
  return static_cast<const TForm*>(c)->ActiveControl() == this;
}

void TEdit::ClampCaret() {
  if (caret_ > Text.size()) caret_ = Text.size();
}

void TEdit::Paint(TBitmap& client, const TRect& clip) {
  ClampCaret();
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  client.Fill(inner, clWhite);
  Frame(client, r, inner, kShadow, kHighlight);
  Frame(client, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, inner, kDarkShadow, clSilver);
  TRect text_area = Intersect({r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}, inner);
  FontStyle style = Font.Style();
  int32_t th = TextHeightPx(Text.empty() ? std::string("A") : Text, style);
  int32_t y = r.Top + (Height - th) / 2;
  DrawTextPx(client, text_area, r.Left + 4, y, Text, style, Font.Color, false, 0);
  if (Focused()) {
    int32_t cx = r.Left + 4 + TextWidthPx(Text.substr(0, caret_), style);
    client.Fill(Intersect({cx, y, cx + 1, y + th}, text_area), clBlack);
  }
}

void TEdit::DoKeyDown(uint16_t key) {
  ClampCaret();
  auto prev_boundary = [&](size_t pos) {
    size_t p = 0, last = 0;
    while (p < pos) {
      last = p;
      p += IsCp932LeadByte(static_cast<unsigned char>(Text[p])) && p + 1 < Text.size() ? 2 : 1;
    }
    return last;
  };
  auto next_boundary = [&](size_t pos) {
    if (pos >= Text.size()) return Text.size();
    return std::min(Text.size(),
                    pos + (IsCp932LeadByte(static_cast<unsigned char>(Text[pos])) ? 2 : 1));
  };
  switch (key) {
    case vk::Back:
      if (caret_ > 0) {
        size_t p = prev_boundary(caret_);
        Text.erase(p, caret_ - p);
        caret_ = p;
      }
      break;
    case vk::Delete:
      if (caret_ < Text.size()) Text.erase(caret_, next_boundary(caret_) - caret_);
      break;
    case vk::Left:
      if (caret_ > 0) caret_ = prev_boundary(caret_);
      break;
    case vk::Right:
      caret_ = next_boundary(caret_);
      break;
    case vk::Home:
      caret_ = 0;
      break;
    case vk::End:
      caret_ = Text.size();
      break;
    default:
      break;
  }
}

void TEdit::DoTextInput(const std::string& utf8) {
  ClampCaret();
  // Character by character, so a too-long or unencodable paste keeps what fits.
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::string ch = utf8.substr(i, len);
    i += len;
    if (b < 0x20 || b == 0x7F) continue;  // control characters would break the record's lines
    auto bytes = TryCp932(ch);
    if (!bytes || bytes->empty()) continue;
    if (MaxLength > 0 && Text.size() + bytes->size() > static_cast<size_t>(MaxLength)) break;
    Text.insert(caret_, *bytes);
    caret_ += bytes->size();
  }
}

// ---- TButton ---------------------------------------------------------------

void TButton::Paint(TBitmap& client, const TRect& clip) {
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  client.Fill(inner, clBtnFace);
  bool focused = false;
  {
    const TControl* c = this;
    while (c->Parent()) c = c->Parent();
    focused = static_cast<const TForm*>(c)->ActiveControl() == this;
  }
  if (pressed_) {
    Frame(client, r, inner, kDarkShadow, kHighlight);
  } else {
    Frame(client, r, inner, kHighlight, kDarkShadow);
    Frame(client, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, inner, clBtnFace, kShadow);
  }
  if (focused) Frame(client, r, inner, clBlack, clBlack);
  FontStyle style = Font.Style();
  int32_t tw = TextWidthPx(Caption, style), th = TextHeightPx(Caption, style);
  int32_t shift = pressed_ ? 1 : 0;
  DrawTextPx(client, inner, r.Left + (Width - tw) / 2 + shift, r.Top + (Height - th) / 2 + shift,
             Caption, style, Font.Color, false, 0);
}

void TButton::DoMouseDown(int32_t, int32_t) { pressed_ = true; }

void TButton::DoMouseUp(int32_t x, int32_t y) {
  bool was = pressed_;
  pressed_ = false;
  TRect r = ClientRect();
  if (was && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) Click();
}

void TButton::DoKeyDown(uint16_t key) {
  if (key == vk::Space || key == vk::Return) Click();
}

void TButton::Click() {
  if (OnClick) OnClick();
}

}  // namespace plat
