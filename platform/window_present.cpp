#include "platform/window_present.h"

#include <SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/form.h"
#include "platform/verify.h"
#include "platform/x11_output.h"

namespace plat {

TWindowPresenter::TWindowPresenter() = default;

TWindowPresenter::~TWindowPresenter() {
  if (source_) SDL_FreeSurface(source_);
}

void TWindowPresenter::Attach(SDL_Window* window, TForm* form) {
  window_ = window;
  whole_ = true;
  picture_ = TBitmap();  // it may use memory of the output about to go
  shared_image_ = nullptr;  // the image's picture keeps that memory until it lets go
  x11_ = TX11Output::For(window);
  if (form) form->Invalidate();
}

bool TWindowPresenter::Hidden() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

// The view is made again only when the picture's pixels move (a new size).
SDL_Surface* TWindowPresenter::Source() {
  if (picture_.Empty()) return nullptr;
  void* pixels = picture_.Row(0);
  if (source_ && source_->pixels == pixels && source_->w == picture_.Width() && source_->h == picture_.Height())
    return source_;
  if (source_) SDL_FreeSurface(source_);
  source_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels, picture_.Width(), picture_.Height(), 32,
                                               picture_.Width() * 4, SDL_PIXELFORMAT_RGB888);
  return source_;
}

size_t TWindowPresenter::Present(TForm& form) {
  if (!window_) return 0;
  if (Hidden()) {
    // The game runs on; what it drew meanwhile is shown whole later.
    whole_ = true;
    return 0;
  }
  if (x11_) {
    PaintInShared(form);
    ShareInPlaceImage(form);
    // The form's picture is stale where the image showed in place.
    if (whole_) form.Invalidate();
    const bool changed = form.PaintChanged(picture_, changed_, &in_place_);
    if (!changed && !whole_) return 0;
    TakeWhole();
    x11_->Put(picture_, changed_);
    if (!in_place_.empty()) {
      const TImage& image = *form.InPlaceImage;
      x11_->PutAt(image.Picture, image.Left, image.Top, in_place_);
    }
    x11_->Flush();
    if (VerifyRepaint()) CheckSentShowsFull(form);
    return changed_.size() + in_place_.size();
  }
  const bool changed = form.PaintChanged(picture_, changed_);
  if (!changed && !whole_) return 0;
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  SDL_Surface* source = Source();
  if (!target || !source) return 0;
  TakeWhole();
  rects_.clear();
  for (const TRect& r : changed_) {
    SDL_Rect from{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
    SDL_Rect to = from;
    SDL_BlitSurface(source, &from, target, &to);
    rects_.push_back(from);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  if (VerifyRepaint()) CheckWindowShowsFull(form, target);
  return rects_.size();
}

// On X11 the form paints straight into the shared pixmap where there is
// one: each changed rectangle is written once, where the server reads it.
// Memory new to the picture holds nothing of the form yet.
void TWindowPresenter::PaintInShared(TForm& form) {
  uint32_t* memory = x11_->Memory(form.ClientWidth, form.ClientHeight);
  if (memory ? picture_.Uses(memory) : !picture_.Lent()) return;
  if (memory)
    picture_.UseMemory(memory, form.ClientWidth, form.ClientHeight);
  else
    picture_ = TBitmap();  // the memory it used is gone
  form.Invalidate();
  whole_ = true;
}

// The in-place image's picture lives in a shared pixmap of its own where
// the server can have one, so that the window copies the scene from where
// it is drawn. A picture that has since gone back to its own memory (a
// load) or changed size is moved there again, what it holds with it.
void TWindowPresenter::ShareInPlaceImage(TForm& form) {
  if (!form.InPlaceImage) return;
  TBitmap& picture = form.InPlaceImage->Picture;
  if (picture.Empty() || picture.Uses(shared_image_)) return;
  TX11Output::Lent memory = x11_->ImageMemory(picture.Width(), picture.Height());
  shared_image_ = memory.pixels;
  if (!memory.pixels) return;
  const uint32_t* from = std::as_const(picture).Row(0);  // a kept picture need not copy itself first
  std::copy(from, from + static_cast<size_t>(picture.Width()) * picture.Height(), memory.pixels);
  picture.UseMemory(memory.pixels, picture.Width(), picture.Height(), std::move(memory.keeper));
}

// A whole present sends the whole picture as its one rectangle.
void TWindowPresenter::TakeWhole() {
  if (whole_) changed_.assign(1, {0, 0, picture_.Width(), picture_.Height()});
  whole_ = false;
}

// What the rectangles sent so far make up must be what a full repaint of
// the form gives. (The window itself cannot be read back: a dialog may lie
// over it.)
void TWindowPresenter::CheckSentShowsFull(TForm& form) {
  if (shown_.Width() != picture_.Width() || shown_.Height() != picture_.Height())
    shown_.SetSize(picture_.Width(), picture_.Height());
  for (const TRect& r : changed_) shown_.Canvas().CopyRect(r, picture_.Canvas(), r);
  form.CopyInPlace(in_place_, shown_);
  form.PaintClient(full_);
  CheckSameAsFull("window present", shown_, full_);
}

// What the window surface holds after a partial present must be what a
// full repaint of the form gives.
void TWindowPresenter::CheckWindowShowsFull(TForm& form, SDL_Surface* target) {
  if (shown_.Width() != target->w || shown_.Height() != target->h) shown_.SetSize(target->w, target->h);
  const uint32_t format = target->format->format;
  SDL_ConvertPixels(target->w, target->h, format, target->pixels, target->pitch, SDL_PIXELFORMAT_RGB888,
                    shown_.Row(0), shown_.Width() * 4);
  form.PaintClient(full_);
  if (format != SDL_PIXELFORMAT_RGB888 && full_.Width() == target->w && full_.Height() == target->h) {
    // A window of fewer bits keeps fewer: the full repaint goes the same way.
    std::vector<uint8_t> window_format(static_cast<size_t>(target->pitch) * target->h);
    SDL_ConvertPixels(full_.Width(), full_.Height(), SDL_PIXELFORMAT_RGB888, full_.Row(0), full_.Width() * 4,
                      format, window_format.data(), target->pitch);
    SDL_ConvertPixels(full_.Width(), full_.Height(), format, window_format.data(), target->pitch,
                      SDL_PIXELFORMAT_RGB888, full_.Row(0), full_.Width() * 4);
  }
  // The byte above the colour means nothing in either picture.
  for (TBitmap* b : {&shown_, &full_})
    for (int32_t y = 0; y < b->Height(); ++y)
      for (uint32_t* p = b->Row(y); p != b->Row(y) + b->Width(); ++p) *p &= 0xffffff;
  CheckSameAsFull("window present", shown_, full_);
}

}  // namespace plat
