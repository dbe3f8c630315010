/*
 * Paints the form's controls into its client picture and turns mouse, key and text input into
 * edits and clicks. Painting goes from a container to its children, each level cutting the clip to
 * its own rectangle, and hit testing searches in the opposite order so that it finds what was
 * painted on top. Positions are kept relative to the parent and summed on demand, so moving a
 * panel moves its contents. Labels keep their laid-out text between paints, while edits and
 * buttons redraw from their current state.
 */
#include "platform/controls.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/form.h"
#include "platform/rects.h"
#include "platform/text.h"

namespace plat {
namespace {

void FillClipped(TBitmap& client, const TRect& r, const TRect& clip, TColor c) {
  client.Fill(Intersect(r, clip), c);
}

// A one-pixel frame: top-left colour, bottom-right colour.
void Frame(TBitmap& client, const TRect& r, const TRect& clip, TColor tl, TColor br) {
  FillClipped(client, {r.Left, r.Top, r.Right, r.Top + 1}, clip, tl);
  FillClipped(client, {r.Left, r.Top, r.Left + 1, r.Bottom}, clip, tl);
  // Drawn after the top and left strips, so the top-right and bottom-left corner pixels end up in
  // the bottom-right colour.
  FillClipped(client, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, clip, br);
  FillClipped(client, {r.Right - 1, r.Top, r.Right, r.Bottom}, clip, br);
}

// What CopyRect draws for an unscaled copy of dest's size from (sx, sy) of
// from, without its per-call lookup tables: the form repaints through this
// every clock period.
void CopyStraight(TBitmap& to, const TRect& dest, const TBitmap& from, int32_t sx, int32_t sy) {
  TRect d = Intersect(dest, {0, 0, to.Width(), to.Height()});
  // The source picture's bounds, shifted into target coordinates: with dest.Left 10, sx 3 and a
  // source 20 wide, only target columns 7 to 26 have a source pixel.
  d = Intersect(d, {dest.Left - sx, dest.Top - sy, dest.Left - sx + from.Width(), dest.Top - sy + from.Height()});
  if (IsEmpty(d)) return;
  const int32_t dx = sx - dest.Left, dy = sy - dest.Top;
  for (int32_t y = d.Top; y < d.Bottom; ++y)
    std::copy_n(from.Row(y + dy) + d.Left + dx, d.Right - d.Left, to.Row(y) + d.Left);
  // Logs the clipped rectangle, which is what was written, rather than all of dest.
  to.AddDamage(d);
}

constexpr TColor kHighlight = 0xFFFFFF, kShadow = 0x808080, kDarkShadow = 0x404040;

// Space between an edit box's edge and its text, on either side.
constexpr int32_t kEditMargin = 4;

}  // namespace

// ---- TControl --------------------------------------------------------------

TControl::TControl(TWinControl* parent, std::string name) : parent_(parent), name_(std::move(name)) {
  // The parent keeps a bare pointer and does not own the child, so the control must outlive every
  // use of the parent's child list. The order of construction also decides which sibling lies on
  // top.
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
  // A parent without a parent of its own is the root, whose position is left out because the
  // result is relative to its client area. A label at Left 5 in a panel at Left 20 gives 25,
  // wherever the form stands.
  return (parent_ && parent_->Parent() ? parent_->ClientLeft() : 0) + Left;
}
int32_t TControl::ClientTop() const {
  return (parent_ && parent_->Parent() ? parent_->ClientTop() : 0) + Top;
}

TRect TControl::ClientRect() const {
  return {ClientLeft(), ClientTop(), ClientLeft() + Width, ClientTop() + Height};
}

// An override that does not call this one, such as TButton's, leaves OnMouseDown unfired.
void TControl::DoMouseDown(int32_t, int32_t, TMouseButton) {
  if (OnMouseDown) OnMouseDown();
}
void TControl::DoMouseUp(int32_t, int32_t, TMouseButton) {}
void TControl::DoMouseMove(int32_t, int32_t) {}
void TControl::DoKeyDown(uint16_t) {}
void TControl::DoKeyUp(uint16_t) {}
void TControl::DoTextInput(const std::string&) {}
void TControl::DoExit() {}

// ---- TWinControl -----------------------------------------------------------

void TWinControl::PaintChildren(TBitmap& client, const TRect& clip) {
  for (int pass = 0; pass < 2; ++pass)
    for (TControl* c : children_)
      if (c->Visible && c->IsWindowed() == (pass == 1)) c->Paint(client, clip);
}

TControl* TWinControl::ControlAt(int32_t x, int32_t y) {
  // PaintChildren backwards: windowed children first, and within each kind the last created first.
  for (int pass = 1; pass >= 0; --pass)
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      TControl* c = *it;
      if (!c->Visible || c->IsWindowed() != (pass == 1)) continue;
      // Built by hand because ClientRect is protected and C++ does not let a derived class call it
      // through a plain TControl pointer.
      TRect r = {c->ClientLeft(), c->ClientTop(), c->ClientLeft() + c->Width, c->ClientTop() + c->Height};
      if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) continue;
      // The container answers with itself when none of its children is hit, so a point on a panel
      // never reaches a sibling beneath it.
      if (auto* w = dynamic_cast<TWinControl*>(c)) return w->ControlAt(x, y);
      return c;
    }
  return this;
}

// ---- TLabel ----------------------------------------------------------------

void TLabel::FitCaption() {
  Width = TextWidthPx(Caption, Font.Style());
  Height = TextHeightPx(Caption, Font.Style());
}

// The caption inside rect, aligned as set, drawn only within clip.
const std::string& TLabel::PlaceText(const TRect& rect, TRect& box) {
  // No character is narrower than a pixel, so a label shows at most as many
  // as it is wide: a longer caption is laid out only in the part that shows.
  const size_t can_show = static_cast<size_t>(std::max(Width, 0)) + 1;
  // A centred caption overflows on both sides, so its middle is kept; a left-aligned one keeps its
  // start. Width is held at zero or more above because a negative value would become a huge
  // size_t.
  const std::string_view part = Alignment == TAlignment::Center ? Cp932Middle(Caption, can_show)
                                                                : Cp932Head(Caption, can_show);
  // Copied only when cut, into a buffer that is kept: repainting allocates nothing.
  if (part.size() != Caption.size()) cut_caption_.assign(part);
  // The returned reference points at Caption or cut_caption_, so it holds only until that string
  // is next changed.
  const std::string& shown = part.size() == Caption.size() ? Caption : cut_caption_;
  const FontStyle style = Font.Style();
  const int32_t tw = DrawnTextWidthPx(shown, style), th = TextHeightPx(shown, style);
  // A centred text wider than the label starts left of it: Width 50 and tw 70 give rect.Left - 10,
  // and the clip cuts both ends.
  const int32_t x = Alignment == TAlignment::Center ? rect.Left + (Width - tw) / 2 : rect.Left;
  const int32_t y = Layout == TTextLayout::Top      ? rect.Top
                    : Layout == TTextLayout::Bottom ? rect.Bottom - th
                                                    : rect.Top + (Height - th) / 2;
  // The far edges are added in 64 bits and capped, since a large position plus a long text could
  // overflow 32 bits.
  box = {x, y, static_cast<int32_t>(std::min<int64_t>(int64_t{x} + tw, INT32_MAX)),
         static_cast<int32_t>(std::min<int64_t>(int64_t{y} + th, INT32_MAX))};
  return shown;
}

void TLabel::PaintText(TBitmap& target, const TRect& rect, const TRect& clip) {
  if (Caption.empty()) return;
  TRect box;
  const std::string& shown = PlaceText(rect, box);
  DrawTextPx(target, clip, box.Left, box.Top, shown, Font.Style(), Font.Color, false, 0);
}

TRect TLabel::PaintsIn() {
  const TRect r = ClientRect();
  // An autosized label takes its size when it paints.
  if (!Transparent || AutoSize) return r;
  if (Caption.empty()) return {};
  // Asked after every clock period: laid out again only when the look changed.
  if (TakeLook(placed_look_)) {
    // Laid out at the origin rather than at the client position, so moving the label needs only
    // the offset added below and no new layout.
    PlaceText({0, 0, Width, Height}, placed_box_);
    placed_box_ = Intersect(placed_box_, {0, 0, Width, Height});
  }
  return {r.Left + placed_box_.Left, r.Top + placed_box_.Top, r.Left + placed_box_.Right,
          r.Top + placed_box_.Bottom};
}

void TLabel::Paint(TBitmap& client, const TRect& clip) {
  // Must come before ClientRect, which reads the Width and Height set here.
  if (AutoSize) FitCaption();
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  if (Transparent) {
    PaintText(client, r, inner);
    return;
  }
  // This look is separate from those used by PaintsIn and change tracking, because TakeLook
  // overwrites what it compares with: with a shared one, the first caller would hide the change
  // from the others.
  if (TakeLook(cached_look_) || cached_.Width() != Width || cached_.Height() != Height) {
    cached_.SetSize(Width, Height, Color);
    // Drawn whole, whatever the current clip, so that a later paint with another clip can reuse
    // the picture.
    PaintText(cached_, {0, 0, Width, Height}, {0, 0, Width, Height});
  }
  CopyStraight(client, inner, cached_, inner.Left - r.Left, inner.Top - r.Top);
}

// ---- TImage ----------------------------------------------------------------

void TImage::Paint(TBitmap& client, const TRect& clip) {
  TRect r = Intersect(ClientRect(), clip);
  if (IsEmpty(r) || Picture.Empty()) return;
  // With the control at 100 and the clipped part starting at 130, copying starts at picture column
  // 30. A picture smaller than the control leaves the remainder unpainted.
  CopyStraight(client, r, Picture, r.Left - ClientLeft(), r.Top - ClientTop());
}

// ---- TGroupBox -------------------------------------------------------------

void TGroupBox::Paint(TBitmap& client, const TRect& clip) {
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  client.Fill(inner, Color);
  FontStyle style = Font.Style();
  int32_t th = TextHeightPx(Caption, style);
  // The top line runs through the middle of the caption: with r.Top 40 and th 12 it lies on row
  // 46.
  TRect frame = {r.Left, r.Top + th / 2, r.Right, r.Bottom};
  Frame(client, frame, inner, kShadow, kShadow);
  if (!Caption.empty()) {
    int32_t tw = TextWidthPx(Caption, style);
    // Clears the frame line behind the caption plus one pixel on either side, as the text starts
    // at 8 and ends at 8 + tw. It has to come between the frame and the text.
    client.Fill(Intersect({r.Left + 7, r.Top, r.Left + 9 + tw, r.Top + th}, inner), Color);
    DrawTextPx(client, inner, r.Left + 8, r.Top, Caption, style, Font.Color, false, 0);
  }
  PaintChildren(client, inner);
}

// ---- TEdit -----------------------------------------------------------------

bool TEdit::Focused() const {
  const TControl* c = this;
  while (c->Parent()) c = c->Parent();
  // The topmost parent is cast without a check, so an edit box must be created somewhere below a
  // TForm.
  return static_cast<const TForm*>(c)->ActiveControl() == this;
}

// Text is a public field and caret_ starts at SIZE_MAX, so the caret may lie past the end. Methods
// that use it as an offset into Text clamp it first, since substr, erase and insert throw beyond
// the end.
void TEdit::ClampCaret() {
  if (caret_ > Text.size()) caret_ = Text.size();
}

// A caret beyond either side brings a third of the box's width of text into
// view with it, as Windows edit boxes do; the text never scrolls further than
// it takes to show its end with the caret after it.
void TEdit::ScrollToCaret() {
  ClampCaret();
  const FontStyle style = Font.Style();
  const int32_t view = std::max(1, Width - 2 * kEditMargin);
  const int32_t caret_x = TextWidthPx(Text.substr(0, caret_), style);
  // The caret is one pixel wide, hence view - 1. In a box 100 wide, view is 92: a caret at 200
  // with scroll_ 0 gives 200 - 91 + 30 = 139, which the clamp below lowers to 119 if the text is
  // 210 wide.
  if (caret_x - scroll_ > view - 1)
    scroll_ = caret_x - (view - 1) + view / 3;
  else if (caret_x < scroll_)
    scroll_ = caret_x - view / 3;
  // The extra pixel leaves room for a caret after the last character. A text that fits gets an
  // upper bound of 0, which also undoes old scrolling once the text has become shorter.
  scroll_ = std::clamp(scroll_, 0, std::max(0, TextWidthPx(Text, style) + 1 - view));
}

void TEdit::Paint(TBitmap& client, const TRect& clip) {
  ScrollToCaret();  // the text may have been set from outside
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  client.Fill(inner, clWhite);
  Frame(client, r, inner, kShadow, kHighlight);
  Frame(client, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, inner, kDarkShadow, clSilver);
  // Keeps scrolled text and the caret off the two frame lines.
  TRect text_area = Intersect({r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}, inner);
  FontStyle style = Font.Style();
  // An empty text borrows the height of a letter, so that the caret still has a height and a
  // place.
  int32_t th = TextHeightPx(Text.empty() ? std::string("A") : Text, style);
  int32_t y = r.Top + (Height - th) / 2;
  const int32_t x = r.Left + kEditMargin - scroll_;
  DrawTextPx(client, text_area, x, y, Text, style, Font.Color, false, 0);
  if (Focused()) {
    int32_t cx = x + TextWidthPx(Text.substr(0, caret_), style);
    client.Fill(Intersect({cx, y, cx + 1, y + th}, text_area), clBlack);
  }
}

void TEdit::DoKeyDown(uint16_t key) {
  ClampCaret();
  auto prev_boundary = [&](size_t pos) {
    // Scans from the start because a CP932 trail byte can look like a lead byte or a plain
    // character, so stepping backwards is ambiguous. For characters of 1, 2 and 1 bytes, pos 3
    // visits 0 and 1 and returns 1.
    size_t p = 0, last = 0;
    while (p < pos) {
      last = p;
      p += IsCp932LeadByte(static_cast<unsigned char>(Text[p])) && p + 1 < Text.size() ? 2 : 1;
    }
    return last;
  };
  auto next_boundary = [&](size_t pos) {
    if (pos >= Text.size()) return Text.size();
    // The minimum matters when a lead byte is the last byte of the text: the step of two would
    // pass the end.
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
  ScrollToCaret();
}

void TEdit::DoTextInput(const std::string& utf8) {
  ClampCaret();
  // Character by character, so a too-long or unencodable paste keeps what fits.
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    // The first byte gives the length of the UTF-8 sequence, for example 3 for 0xE3. If the input
    // ends early, substr returns just the bytes that are left.
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::string ch = utf8.substr(i, len);
    i += len;
    if (b < 0x20 || b == 0x7F) continue;  // control characters would break the record's lines
    auto bytes = TryCp932(ch);
    if (!bytes || bytes->empty()) continue;
    // Stops at the first character that does not fit instead of skipping it, so no later, shorter
    // one slips in. With MaxLength 5 and 4 bytes held, a two-byte character ends the input.
    if (MaxLength > 0 && Text.size() + bytes->size() > static_cast<size_t>(MaxLength)) break;
    Text.insert(caret_, *bytes);
    // Advances by CP932 bytes, not UTF-8 ones, so the next character goes in after this one and
    // the caret stays on a boundary.
    caret_ += bytes->size();
  }
  ScrollToCaret();
}

// ---- TButton ---------------------------------------------------------------

void TButton::Paint(TBitmap& client, const TRect& clip) {
  TRect r = ClientRect();
  TRect inner = Intersect(r, clip);
  if (IsEmpty(inner)) return;
  client.Fill(inner, clBtnFace);
  const bool focused = Focused();
  if (Pressed()) {
    // Swapping the light and dark edges makes the button look sunken; the caption also moves by
    // one pixel, through shift.
    Frame(client, r, inner, kDarkShadow, kHighlight);
  } else {
    Frame(client, r, inner, kHighlight, kDarkShadow);
    Frame(client, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, inner, clBtnFace, kShadow);
  }
  // Drawn after the edges because it replaces the outer one.
  if (focused) Frame(client, r, inner, clBlack, clBlack);
  FontStyle style = Font.Style();
  int32_t tw = TextWidthPx(Caption, style), th = TextHeightPx(Caption, style);
  int32_t shift = Pressed() ? 1 : 0;
  DrawTextPx(client, inner, r.Left + (Width - tw) / 2 + shift, r.Top + (Height - th) / 2 + shift,
             Caption, style, Font.Color, false, 0);
}

bool TButton::Focused() const {
  const TControl* c = this;
  while (c->Parent()) c = c->Parent();
  return static_cast<const TForm*>(c)->ActiveControl() == this;
}

bool TButton::Contains(int32_t x, int32_t y) const {
  TRect r = ClientRect();
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

void TButton::DoMouseDown(int32_t, int32_t, TMouseButton button) {
  if (button != TMouseButton::Left) return;
  mouse_pressed_ = true;
  // Set here as well, so the button looks pressed at once without waiting for a pointer move.
  pointer_over_ = true;
}

void TButton::DoMouseMove(int32_t x, int32_t y) { pointer_over_ = Contains(x, y); }

void TButton::DoMouseUp(int32_t x, int32_t y, TMouseButton button) {
  if (button != TMouseButton::Left) return;
  bool was = mouse_pressed_;
  // Cleared before Click, and also on a release outside, so the handler already sees the button
  // released and no press is left behind.
  mouse_pressed_ = false;
  if (was && Contains(x, y)) Click();
}

// Held Space repeats key-downs but clicks once, on its release.
void TButton::DoKeyDown(uint16_t key) {
  if (key == vk::Space)
    space_pressed_ = true;
  else if (key == vk::Return)
    Click();
}

void TButton::DoKeyUp(uint16_t key) {
  // A release counts only after a Space key-down that this button received, so a press begun on
  // another control does not click here.
  if (key != vk::Space || !space_pressed_) return;
  space_pressed_ = false;
  Click();
}

void TButton::DoExit() {
  // With both flags cleared, a release that arrives later finds no press to complete.
  // pointer_over_ can stay as it is, since it counts only together with mouse_pressed_.
  mouse_pressed_ = false;
  space_pressed_ = false;
}

void TButton::Click() {
  // Calling an empty std::function throws, so a button without a handler is tested for here.
  if (OnClick) OnClick();
}

}  // namespace plat
