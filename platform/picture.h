// Pictures and their drawing canvas: the stand-in for the toolkit's bitmap,
// TPicture and TCanvas. No SDL type appears here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/pixel_memory.h"
#include "platform/types.h"

namespace plat {

class TBitmap;

class TCanvas {
 public:
  struct TFont {
    int32_t Size = 8;  // points, at 96 dots per inch
    TColor Color = clBlack;
    bool Bold = false, Italic = false;
  } Font;
  struct TBrush {
    TColor Color = clWhite;
  } Brush;

  explicit TCanvas(TBitmap& owner) : owner_(owner) {}

  // Copies source of src scaled onto dest of this canvas, nearest neighbour,
  // opaque. A reversed dest edge mirrors; both pictures clip; a source past
  // its picture copies only its inside part at the copy's scale; src may be
  // this very canvas (read as through a separate buffer); an empty rectangle
  // draws nothing.
  void CopyRect(const TRect& dest, TCanvas& src, const TRect& source);

  // Draws CP932 text with its top-left at (x, y) in Font.Color on a box of
  // Brush.Color, clipped to the picture. Bounded in time and memory for any
  // font size.
  void TextOut(int32_t x, int32_t y, const std::string& cp932);
  // The same text, drawn only inside clip: for a caller that knows which
  // part of it will be drawn over anyway.
  void TextOut(int32_t x, int32_t y, const std::string& cp932, const TRect& clip);

  // Width and height in pixels of the text in the current font (saturating
  // at INT32_MAX): TextOut's box is that size.
  int32_t TextWidth(const std::string& cp932);
  int32_t TextHeight(const std::string& cp932);

  TBitmap& Bitmap() { return owner_; }

 private:
  FontStyle Style() const;
  TBitmap& owner_;
  // The last measures: the scene asks for its banner's on every tick, and
  // the text cache's lookup touches far more memory than these.
  struct Measured {
    bool valid = false;
    std::string text;  // the width's only: a height is the font's
    FontStyle style;
    int32_t px = 0;
  };
  Measured width_, height_;
};

// A picture in memory, 32-bit. Pixels are stored as 0x00RRGGBB (ready for the
// display); Pixel and SetPixel speak TColor.
class TBitmap {
 public:
  TBitmap();
  TBitmap(int32_t width, int32_t height, TColor fill = clBlack);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  void SetSize(int32_t width, int32_t height, TColor fill = clBlack);

  // Replaces the picture with a Windows BMP file (1, 4, 8, 24 or 32 bits per
  // pixel, RLE4/RLE8 included). EFOpenError when the file cannot be opened,
  // EInvalidGraphic when it is not a bitmap; the old picture then stays.
  // The last few pictures loaded are kept: an unchanged file is not read
  // or decoded again, and one left alone for a while not even opened
  // (recent_pictures.h).
  void LoadFromFile(const std::string& utf8_path);
  void LoadFromMemory(const void* data, size_t size);

  // Outside the picture Pixel answers kNoPixel, as the toolkit's GetPixel does.
  static constexpr TColor kNoPixel = 0xFFFFFFFF;
  TColor Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, TColor c);
  void Fill(const TRect& r, TColor c);  // clipped
  // A picture still reading kept pixels copies them before the first write.
  uint32_t* Row(int32_t y) {
    if (kept_) [[unlikely]]
      OwnKeptPixels();
    return data_ + static_cast<size_t>(y) * width_;
  }
  const uint32_t* Row(int32_t y) const { return data_ + static_cast<size_t>(y) * width_; }

  // Pixels in memory that belongs to someone else: the window's shared
  // pixmap, so that the form paints where the X server reads. The memory
  // holds width * height pixels in this layout and must outlive its use
  // here, unless `keeper` keeps it (held until the picture lets it go);
  // what it holds is the picture. SetSize, the loads and assignment leave
  // it (for memory of the picture's own, or a load's kept pixels); a copy
  // has its own.
  void UseMemory(uint32_t* pixels, int32_t width, int32_t height, std::shared_ptr<const void> keeper = nullptr);
  bool Lent() const { return data_ != pixels_.data() && !kept_; }
  bool Uses(const uint32_t* pixels) const { return Lent() && data_ == pixels; }

  TCanvas& Canvas() { return canvas_; }

  // The damage log: the rectangles written since the last ClearDamage, each
  // clipped to the picture. Fill, SetPixel, SetSize, the loads, CopyRect,
  // TextOut and CopyBatch add to it; code that writes through Row() adds
  // what it wrote itself. The painter of the picture (the form) reads it to
  // repaint and present only what changed. Past kMaxDamage rectangles the
  // log folds into their bounding box, so it never allocates after the first
  // few ticks.
  static constexpr size_t kMaxDamage = 64;
  void AddDamage(const TRect& r);
  const std::vector<TRect>& Damage() const { return damage_; }
  void ClearDamage() { damage_.clear(); }
  // Counts the writes ever logged, for a second reader that must not clear
  // the log (the scene notices a new background by it).
  uint64_t Writes() const { return writes_; }

 private:
  void Decode(const void* data, size_t size);  // the pixels; no damage logged
  int32_t width_ = 0, height_ = 0;
  size_t PixelCount() const { return static_cast<size_t>(width_) * height_; }

  void UseOwnPixels();
  void ShowKept(int32_t width, int32_t height, std::shared_ptr<const Pixels> pixels);
  void OwnKeptPixels();
  Pixels pixels_;
  uint32_t* data_ = nullptr;  // pixels_'s, kept_'s, or memory lent by UseMemory
  std::shared_ptr<const void> keeper_;  // of the lent memory, if it came with one
  // The pixels of a recently loaded file, read where they are kept: the
  // flash pictures come on every answer, and copying them cost more than
  // finding them. Never written through; pixels_ keeps its storage for the
  // copy a first write makes.
  std::shared_ptr<const Pixels> kept_;
  std::vector<TRect> damage_;
  uint64_t writes_ = 0;
  TCanvas canvas_;
};

}  // namespace plat
