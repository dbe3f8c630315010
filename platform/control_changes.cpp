// Change tracking for the form's partial repaint: each control remembers
// what it showed when the form last painted it and, after each clock
// period, names the client rectangles that may have changed since. The
// bounds and Visible are plain fields the game sets directly, so they are
// compared with their painted values rather than announced.
#include <algorithm>
#include <string>

#include "platform/controls.h"

namespace plat {
namespace {

// Copies now into painted when they differ; true if they did. A string's
// storage is reused, so this allocates only when a longer text first comes.
template <typename T>
bool Take(T& painted, const T& now) {
  if (painted == now) return false;
  painted = now;
  return true;
}

// Takes every field (all arguments are evaluated), true if any differed.
template <typename... Changed>
bool Any(Changed... changed) {
  return (changed || ...);
}

}  // namespace

void TControl::CollectChanges(DirtyRects& dirty) {
  const bool showing = Showing();
  const TRect rect = ClientRect();
  const bool moved = showing != painted_showing_ || !(rect == painted_rect_);
  // Always taken, so that the remembered look follows even a hidden control.
  const bool look = TakeLookChange();
  if (moved) {
    if (painted_showing_) dirty.Add(painted_rect_);
    if (showing) dirty.Add(rect);
  } else if (showing && look) {
    dirty.Add(rect);
  }
  TakeContentDamage(showing && !moved && !look ? &dirty : nullptr);
  painted_showing_ = showing;
  painted_rect_ = rect;
}

void TWinControl::CollectChanges(DirtyRects& dirty) {
  TControl::CollectChanges(dirty);
  for (TControl* c : children_) c->CollectChanges(dirty);
}

// ---- TLabel ----------------------------------------------------------------

bool TLabel::TakeLook(Look& look) const {
  return Any(Take(look.caption, Caption), Take(look.width, Width), Take(look.height, Height),
             Take(look.font, Font), Take(look.color, Color), Take(look.transparent, Transparent),
             Take(look.alignment, Alignment), Take(look.layout, Layout));
}

void TLabel::CollectChanges(DirtyRects& dirty) {
  // As Paint would size it, so that the old and the new size are compared.
  if (AutoSize && Showing()) FitCaption();
  TControl::CollectChanges(dirty);
}

bool TLabel::TakeLookChange() { return TakeLook(painted_look_); }

// ---- TImage ----------------------------------------------------------------

bool TImage::TakeLookChange() {
  return Any(Take(painted_width_, Picture.Width()), Take(painted_height_, Picture.Height()));
}

void TImage::TakeContentDamage(DirtyRects* dirty) {
  if (dirty) {
    const TRect r = ClientRect();
    for (const TRect& d : Picture.Damage()) {
      // Only the part of the picture inside the control is shown.
      const TRect c{std::max(r.Left + d.Left, r.Left), std::max(r.Top + d.Top, r.Top),
                    std::min(r.Left + d.Right, r.Right), std::min(r.Top + d.Bottom, r.Bottom)};
      dirty->Add(c);
    }
  }
  Picture.ClearDamage();
}

// ---- Windowed controls -------------------------------------------------------

bool TGroupBox::TakeLookChange() {
  return Any(Take(painted_.caption, Caption), Take(painted_.font, Font), Take(painted_.color, Color));
}

bool TEdit::TakeLookChange() {
  ClampCaret();
  return Any(Take(painted_.text, Text), Take(painted_.caret, caret_),
             Take(painted_.scroll, scroll_), Take(painted_.focused, Focused()),
             Take(painted_.font, Font));
}

bool TButton::TakeLookChange() {
  return Any(Take(painted_.caption, Caption), Take(painted_.pressed, Pressed()),
             Take(painted_.focused, Focused()), Take(painted_.font, Font));
}

}  // namespace plat
