// The program's face and its text: found through fontconfig, opened with
// SDL_ttf, rendered into 8-bit coverage masks that are cached, so that a
// banner redrawn every tick in a new colour only composes.
//
// Sizes have no upper bound (the banner grows with the streak), but
// FreeType renders at most 65535 pixels per em and big renderings are slow.
// Above kMaxEmPx the text is rendered at that size and scaled up by nearest
// neighbour, touching only the pixels inside the clip.
#include "platform/font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr int64_t kMaxEmPx = 256;
constexpr size_t kFontCacheSize = 8;
constexpr size_t kMaskCacheSize = 32;
constexpr size_t kMaskCacheBytes = size_t{16} << 20;

// ---- Finding the face ---------------------------------------------------

bool HasFamily(FcPattern* p, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  return false;
}

bool HasJapanese(FcPattern* p) {
  FcCharSet* cs = nullptr;
  return FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch &&
         FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22);  // あ, 漢
}

// The file of fontconfig's best match for the pattern, if accept likes it.
// fontconfig always answers something, hence the check.
template <typename Accept>
std::string MatchFile(FcConfig* config, const char* pattern, Accept accept) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return {};
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pat, &result);
  FcPatternDestroy(pat);
  std::string path;
  FcChar8* file = nullptr;
  if (match && accept(match) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    path = reinterpret_cast<const char*>(file);
  if (match) FcPatternDestroy(match);
  return path;
}

// A configuration of our own, freed after the search: fontconfig's implicit
// global one is never released.
std::string FindFace() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string path = MatchFile(config, "IPAPGothic", [](FcPattern* p) { return HasFamily(p, "IPAPGothic"); });
  if (path.empty()) path = MatchFile(config, "sans-serif:lang=ja", HasJapanese);
  if (path.empty()) path = MatchFile(config, "", [](FcPattern*) { return true; });
  FcConfigDestroy(config);
  return path;
}

// ---- Sizes ----------------------------------------------------------------

// The size actually rendered, and the factor num / den that takes its
// pixels to the requested size: 1 up to kMaxEmPx pixels per em, beyond it
// the requested em in pixels over kMaxEmPx.
struct Scaled {
  FontStyle rendered;
  int64_t num = 1, den = 1;
};

Scaled ScaleFor(const FontStyle& want) {
  const int64_t size = std::max<int64_t>(want.size < 0 ? -int64_t{want.size} : want.size, 1);
  const int64_t dpi = std::max(want.dpi, 1);
  Scaled s;
  s.rendered = want;
  s.rendered.size = static_cast<int32_t>(size);
  s.rendered.dpi = static_cast<int32_t>(dpi);
  if (size * dpi > kMaxEmPx * 72) {
    s.rendered.size = kMaxEmPx, s.rendered.dpi = 72;
    s.num = size * dpi, s.den = kMaxEmPx * 72;
  }
  return s;
}

int32_t ScaleUp(int64_t px, const Scaled& s) {
  const __int128 v = __int128{px} * s.num / s.den;
  return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// ---- Opened fonts -----------------------------------------------------------

void EnsureTtf() {
  static const bool ready = [] {
    if (TTF_Init() != 0) throw Exception(std::string("SDL_ttf: ") + TTF_GetError());
    return true;
  }();
  (void)ready;
}

class FontCache {
 public:
  ~FontCache() {
    for (auto& e : entries_) TTF_CloseFont(e.font);
  }
  TTF_Font* Get(const FontStyle& want) {
    ++clock_;
    for (auto& e : entries_) {
      if (e.size != want) continue;
      e.used = clock_;
      return e.font;
    }
    TTF_Font* font = Open(want);
    if (entries_.size() == kFontCacheSize) Evict();
    entries_.push_back({want, font, clock_});
    return font;
  }

 private:
  struct Entry {
    FontStyle size;
    TTF_Font* font;
    uint64_t used;
  };
  static TTF_Font* Open(const FontStyle& want) {
    EnsureTtf();
    const std::string& path = FontPath();
    TTF_Font* f = path.empty() ? nullptr
                               : TTF_OpenFontDPI(path.c_str(), want.size, want.dpi, want.dpi);
    if (!f) throw Exception("no usable font face (" + path + ")");
    TTF_SetFontStyle(f, (want.bold ? TTF_STYLE_BOLD : 0) | (want.italic ? TTF_STYLE_ITALIC : 0));
    return f;
  }
  void Evict() {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const Entry& a, const Entry& b) { return a.used < b.used; });
    TTF_CloseFont(oldest->font);
    entries_.erase(oldest);
  }
  std::vector<Entry> entries_;
  uint64_t clock_ = 0;
};

TTF_Font* OpenedFont(const FontStyle& rendered) {
  static FontCache cache;
  return cache.Get(rendered);
}

// ---- Rendered masks ---------------------------------------------------------

// Coverage 0..255 of a text at its rendered size, exactly as wide as
// TTF_SizeUTF8 says and as tall as the font.
struct Mask {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

void MeasureRendered(TTF_Font* font, const std::string& utf8, int32_t& w, int32_t& h) {
  int tw = 0, th = 0;
  if (TTF_SizeUTF8(font, utf8.c_str(), &tw, &th) != 0) tw = 0;
  w = std::max(tw, 0);
  h = std::max(TTF_FontHeight(font), 0);
}

// Rendered white on black, the palette entry's red channel is the coverage.
// The text is laid out once: the drawing is as wide as TTF_SizeUTF8 says,
// and only a text that cannot be drawn is measured on its own.
Mask Render(TTF_Font* font, const std::string& utf8) {
  Mask m;
  SDL_Surface* s = TTF_RenderUTF8_Shaded(font, utf8.c_str(), {255, 255, 255, 255}, {0, 0, 0, 255});
  if (s) {
    m.w = s->w;
    m.h = std::max(TTF_FontHeight(font), 0);
  } else {
    MeasureRendered(font, utf8, m.w, m.h);
  }
  m.alpha.assign(static_cast<size_t>(m.w) * m.h, 0);
  if (!s) return m;
  const SDL_Palette* pal = s->format->palette;
  if (s->format->BytesPerPixel == 1 && pal) {
    const int w = std::min(m.w, s->w), h = std::min(m.h, s->h);
    for (int y = 0; y < h; ++y) {
      const uint8_t* in = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x)
        m.alpha[static_cast<size_t>(y) * m.w + x] = in[x] < pal->ncolors ? pal->colors[in[x]].r : 0;
    }
  }
  SDL_FreeSurface(s);
  return m;
}

// Keyed by the CP932 text, so a hit costs no conversion.
class MaskCache {
 public:
  const Mask* Find(const std::string& cp932, const FontStyle& rendered) {
    ++clock_;
    for (auto& e : entries_) {
      if (e.size != rendered || e.text != cp932) continue;
      e.used = clock_;
      return &e.mask;
    }
    return nullptr;
  }
  const Mask& Get(const std::string& cp932, const FontStyle& rendered) {
    if (const Mask* hit = Find(cp932, rendered)) return *hit;
    Mask mask = Render(OpenedFont(rendered), Utf8(cp932));
    bytes_ += mask.alpha.size();
    entries_.push_back({cp932, rendered, std::move(mask), clock_});
    // The newest entry stays even when it alone is over the byte budget.
    while (entries_.size() > 1 && (entries_.size() > kMaskCacheSize || bytes_ > kMaskCacheBytes))
      EvictOldest();
    return entries_.back().mask;
  }

 private:
  struct Entry {
    std::string text;
    FontStyle size;
    Mask mask;
    uint64_t used;
  };
  void EvictOldest() {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const Entry& a, const Entry& b) { return a.used < b.used; });
    bytes_ -= oldest->mask.alpha.size();
    entries_.erase(oldest);
  }
  std::vector<Entry> entries_;
  size_t bytes_ = 0;
  uint64_t clock_ = 0;
};

MaskCache& Masks() {
  static MaskCache cache;
  return cache;
}

// ---- Composition ------------------------------------------------------------

// For the pixels first .. first + count - 1 of a scaled text (counted from
// its edge), the mask pixel each shows: floor(i * den / num). Fills out,
// keeping its storage: the banner is drawn on every tick.
void MaskIndices(int64_t first, int64_t count, const Scaled& s, std::vector<int32_t>& out) {
  out.resize(static_cast<size_t>(count));
  const __int128 start = __int128{first} * s.den;
  int64_t q = static_cast<int64_t>(start / s.num), r = static_cast<int64_t>(start % s.num);
  const int64_t dq = s.den / s.num, dr = s.den % s.num;
  for (int64_t i = 0; i < count; ++i) {
    out[i] = static_cast<int32_t>(q);
    q += dq, r += dr;
    if (r >= s.num) r -= s.num, ++q;
  }
}

inline uint32_t Blend(uint32_t base, uint32_t fg, uint32_t a) {
  if (a == 0) return base;
  if (a == 255) return fg;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t b = (base >> shift) & 0xFF, f = (fg >> shift) & 0xFF;
    out |= ((b * (255 - a) + f * a + 127) / 255) << shift;
  }
  return out;
}

struct Area {
  int64_t left, top, right, bottom;
};

Area Clip(const TBitmap& dst, const TRect& clip, const Area& box) {
  return {std::max({box.left, int64_t{clip.Left}, int64_t{0}}),
          std::max({box.top, int64_t{clip.Top}, int64_t{0}}),
          std::min({box.right, int64_t{clip.Right}, int64_t{dst.Width()}}),
          std::min({box.bottom, int64_t{clip.Bottom}, int64_t{dst.Height()}})};
}

// A mask laid onto the clipped area: which mask pixel each column and row shows.
struct Placed {
  const Mask& mask;
  const std::vector<int32_t>& mx;
  const std::vector<int32_t>& my;
  const Area& area;
  bool unscaled;  // mx counts up by one
  uint32_t* Out(TBitmap& dst, size_t j) const {
    return dst.Row(static_cast<int32_t>(area.top + j)) + area.left;
  }
  const uint8_t* Cover(size_t j) const { return mask.alpha.data() + static_cast<size_t>(my[j]) * mask.w; }
};

// On a box every output depends only on the coverage, and rows that show the
// same mask row are equal: a scaled-up banner costs little more than a fill.
void ComposeOnBox(TBitmap& dst, const Placed& p, uint32_t fg, uint32_t box) {
  const size_t w = p.mx.size();
  if (fg == box) {
    // Text in the box's colour (the banner's dark steps) is the box alone.
    for (size_t j = 0; j < p.my.size(); ++j) std::fill(p.Out(dst, j), p.Out(dst, j) + w, box);
    return;
  }
  uint32_t shade[256];
  for (uint32_t a = 0; a < 256; ++a) shade[a] = Blend(box, fg, a);
  for (size_t j = 0; j < p.my.size(); ++j) {
    uint32_t* out = p.Out(dst, j);
    if (j > 0 && p.my[j] == p.my[j - 1]) {
      std::memcpy(out, p.Out(dst, j - 1), w * sizeof(uint32_t));
      continue;
    }
    const uint8_t* cover = p.Cover(j);
    if (p.unscaled) {
      cover += p.mx.front();
      size_t i = 0;
      // Most of a big text's box is bare: eight uncovered pixels at a time.
      for (; i + 8 <= w; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, cover + i, sizeof eight);
        if (eight == 0) {
          std::fill(out + i, out + i + 8, shade[0]);
          continue;
        }
        for (size_t k = i; k < i + 8; ++k) out[k] = shade[cover[k]];
      }
      for (; i < w; ++i) out[i] = shade[cover[i]];
      continue;
    }
    for (size_t i = 0; i < w; ++i) out[i] = shade[cover[p.mx[i]]];
  }
}

// Over the picture (the controls' text): most of a text's box is empty
// coverage, passed over without blending.
void ComposeOver(TBitmap& dst, const Placed& p, uint32_t fg) {
  const size_t w = p.mx.size();
  for (size_t j = 0; j < p.my.size(); ++j) {
    uint32_t* out = p.Out(dst, j);
    const uint8_t* cover = p.Cover(j);
    if (p.unscaled) {
      cover += p.mx.front();
      for (size_t i = 0; i < w; ++i)
        if (cover[i] != 0) out[i] = Blend(out[i], fg, cover[i]);
      continue;
    }
    for (size_t i = 0; i < w; ++i) out[i] = Blend(out[i], fg, cover[p.mx[i]]);
  }
}

}  // namespace

const std::string& FontPath() {
  static const std::string path = FindFace();
  return path;
}

int32_t TextWidthPx(const std::string& cp932, const FontStyle& font) {
  if (cp932.empty()) return 0;
  const Scaled s = ScaleFor(font);
  if (const Mask* drawn = Masks().Find(cp932, s.rendered)) return ScaleUp(drawn->w, s);
  int32_t w = 0, h = 0;
  MeasureRendered(OpenedFont(s.rendered), Utf8(cp932), w, h);
  return ScaleUp(w, s);
}

int32_t DrawnTextWidthPx(const std::string& cp932, const FontStyle& font) {
  if (cp932.empty()) return 0;
  const Scaled s = ScaleFor(font);
  return ScaleUp(Masks().Get(cp932, s.rendered).w, s);
}

int32_t TextHeightPx(const std::string&, const FontStyle& font) {
  const Scaled s = ScaleFor(font);
  return ScaleUp(TTF_FontHeight(OpenedFont(s.rendered)), s);
}

void DrawTextPx(TBitmap& dst, const TRect& clip, int32_t x, int32_t y, const std::string& cp932,
                const FontStyle& font, TColor fg, bool has_box, TColor box) {
  if (cp932.empty()) return;
  const Scaled s = ScaleFor(font);
  const Mask& mask = Masks().Get(cp932, s.rendered);
  const Area text{x, y, int64_t{x} + ScaleUp(mask.w, s), int64_t{y} + ScaleUp(mask.h, s)};
  const Area a = Clip(dst, clip, text);
  if (a.left >= a.right || a.top >= a.bottom) return;
  dst.AddDamage({static_cast<int32_t>(a.left), static_cast<int32_t>(a.top), static_cast<int32_t>(a.right),
                 static_cast<int32_t>(a.bottom)});
  // Text is drawn from the UI thread only.
  static std::vector<int32_t> mx, my;
  MaskIndices(a.left - x, a.right - a.left, s, mx);
  MaskIndices(a.top - y, a.bottom - a.top, s, my);
  const Placed placed{mask, mx, my, a, s.num == s.den};
  if (has_box)
    ComposeOnBox(dst, placed, ToRaw(fg), ToRaw(box));
  else
    ComposeOver(dst, placed, ToRaw(fg));
}

}  // namespace plat
