// A form's picture shown in an SDL window: the window backend calls
// Present after each clock period in which anything ran. The picture is
// brought up to date with TForm::PaintChanged and only the changed
// rectangles are sent to the window system: straight to an X11 window
// (platform/x11_output.h), where the form's in-place image goes from its
// own picture, or through SDL's window surface, which takes all from the
// form's picture.
// Nothing is presented while the window is minimised or hidden; the first
// present after it is shown or exposed again is whole. Nothing is allocated
// per frame: the picture, its SDL view and the rectangle lists persist.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/picture.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

namespace plat {

class TForm;
class TX11Output;

class TWindowPresenter {
 public:
  TWindowPresenter();
  ~TWindowPresenter();
  TWindowPresenter(const TWindowPresenter&) = delete;
  TWindowPresenter& operator=(const TWindowPresenter&) = delete;

  // The window `form` shows in (nullptr: none). A new window is presented
  // whole, from a whole repaint of the form.
  void Attach(SDL_Window* window, TForm* form);
  SDL_Window* Window() const { return window_; }
  // The window was exposed, shown or restored: the next present is whole.
  void PresentWholeNext() { whole_ = true; }
  // Returns the number of rectangles presented (0: nothing was).
  size_t Present(TForm& form);

 private:
  bool Hidden() const;
  SDL_Surface* Source();
  void CheckWindowShowsFull(TForm& form, SDL_Surface* target);
  void CheckSentShowsFull(TForm& form);
  void PaintInShared(TForm& form);
  void ShareInPlaceImage(TForm& form);
  void TakeWhole();

  SDL_Window* window_ = nullptr;
  bool whole_ = true;
  TBitmap picture_;  // on X11 mostly in the shared pixmap's memory, which x11_ owns
  SDL_Surface* source_ = nullptr;  // a view of picture_'s pixels
  std::unique_ptr<TX11Output> x11_;  // straight to X11 when it can; SDL's surface otherwise
  std::vector<TRect> changed_, in_place_;
  const uint32_t* shared_image_ = nullptr;  // the pixels lent to the in-place image's picture last
  std::vector<SDL_Rect> rects_;
  TBitmap shown_, full_;  // for the repaint check only
};

}  // namespace plat
