// Text on the canvas: measuring, the brush box, clipping, sizes without
// limit, and a face that really has Japanese glyphs.
#include <iconv.h>
#include <link.h>

#include <chrono>
#include <cstring>
#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/font.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/text.h"

namespace {

using plat::TBitmap;

int32_t Width(const std::string& text, int32_t points) {
  TBitmap b;
  b.Canvas().Font.Size = points;
  return b.Canvas().TextWidth(text);
}

int32_t Height(int32_t points) { return plat::TextHeightPx("A", plat::FontStyle{points, 96, false, false}); }

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The smallest rectangle holding every pixel that is not `background`.
plat::TRect Changed(const TBitmap& b, plat::TColor background) {
  plat::TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != background) {
        r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
  return true;
}

TEST(TextWidth, GrowsWithSizeAndWithText) {
  const int32_t sizes[] = {8, 10, 11, 20, 60, 150, 192, 193, 400, 5000, 1000000};
  int32_t last = 0;
  for (int32_t size : sizes) {
    const int32_t w = Width("GREAT 16", size);
    EXPECT_GT(w, last) << size << " points";
    last = w;
  }
  struct Pair {
    const char* shorter;
    const char* longer;
  };
  for (Pair p : {Pair{"MISS", "MISS MISS"}, Pair{"GREAT 9", "GREAT 10"}, Pair{"i", "W"}})
    EXPECT_LT(Width(p.shorter, 20), Width(p.longer, 20)) << p.shorter << " / " << p.longer;
  EXPECT_EQ(Width("", 20), 0);
  EXPECT_EQ(Width("", 500000000), 0);
}

// A text in a font, for the tables below.
struct StyledText {
  const char* text;  // UTF-8; ASCII where it goes to the canvas as it is
  int32_t points;
  bool bold, italic;
};

// One canvas asked again and again, one thing changed at a time, answers
// as a canvas asked for the first time would: no measure outlives its text
// or its font.
TEST(TextWidth, OneCanvasAnswersEachAskAnew) {
  const StyledText asks[] = {
      {"GREAT 16", 40, false, false}, {"GREAT 16", 40, false, false}, {"GREAT 17", 40, false, false},
      {"GREAT 17", 41, false, false}, {"GREAT 17", 41, true, false},  {"GREAT 17", 41, true, true},
      {"MISS", 41, true, true},       {"GREAT 16", 40, false, false}, {"", 40, false, false},
      {"GREAT 16", 40, false, false}, {"GREAT 16", 2000, false, false},
  };
  TBitmap b;
  plat::TCanvas& c = b.Canvas();
  for (const StyledText& a : asks) {
    c.Font.Size = a.points;
    c.Font.Bold = a.bold;
    c.Font.Italic = a.italic;
    TBitmap fresh;
    fresh.Canvas().Font = c.Font;
    EXPECT_EQ(c.TextWidth(a.text), fresh.Canvas().TextWidth(a.text)) << a.text << " at " << a.points;
    EXPECT_EQ(c.TextHeight(a.text), fresh.Canvas().TextHeight(a.text)) << a.text << " at " << a.points;
  }
}

// Beyond the largest rendered size, doubling the size doubles the width.
TEST(TextWidth, ScalesLinearlyAndSaturates) {
  for (int32_t size : {400, 12345, 1000000}) {
    const int64_t w = Width("GREAT 7", size), w2 = Width("GREAT 7", 2 * size);
    EXPECT_GE(w2, 2 * w) << size;
    EXPECT_LE(w2, 2 * w + 1) << size;
  }
  EXPECT_EQ(Width("GREAT 999999999", 500000000), INT32_MAX);
  EXPECT_EQ(Width("GREAT 999999999", INT32_MAX), INT32_MAX);
  EXPECT_GT(Height(500000000), 500000000);  // 96 dpi: a point is 4/3 pixels
  EXPECT_LT(Height(500000000), 1000000000);
}

// A text is measured before it is ever drawn (a label placing its
// caption, the banner's plan) and after, from its drawing: the two agree.
TEST(TextWidth, MeasuredAndDrawnAgree) {
  const StyledText cases[] = {
      {"17+38=4", 20, false, false},
      {" spaced out ", 20, false, false},
      {"i", 8, false, false},
      {"LV:7 \u723a\u7834\u307e\u3067\u5f8c\u301031\u3011\u79d2", 11, false, false},
      {"(HI SCORE:Wq\u3055\u3093,1234\u70b9)", 14, true, true},
      {"fffj italic overhang", 30, false, true},
      {"GREAT 4321", 150, true, false},
  };
  for (const StyledText& c : cases) {
    const std::string text = plat::Cp932(c.text);
    const plat::FontStyle style{c.points, 96, c.bold, c.italic};
    const int32_t measured = plat::TextWidthPx(text, style);
    EXPECT_GT(measured, 0) << c.text;
    EXPECT_EQ(plat::DrawnTextWidthPx(text, style), measured) << c.text;
    EXPECT_EQ(plat::TextWidthPx(text, style), measured) << c.text << ", once drawn";
  }
  EXPECT_EQ(plat::DrawnTextWidthPx("", plat::FontStyle{20, 96, false, false}), 0);
}

class TextOut : public ::testing::Test {
 protected:
  TBitmap scene{400, 300, plat::clGray};
  plat::TCanvas& c = scene.Canvas();
  void SetUp() override {
    c.Font.Size = 20;
    c.Font.Color = plat::clYellow;
    c.Brush.Color = plat::clBlack;
  }
};

// The box is the text's size, in the brush colour, with glyph pixels in the
// font colour and edges blended between the two.
TEST_F(TextOut, DrawsGlyphsOnABrushBoxOfTheTextsSize) {
  const std::string text = "MISS";
  c.TextOut(50, 60, text);
  const int32_t w = c.TextWidth(text), h = Height(20);
  EXPECT_EQ(Changed(scene, plat::clGray), (plat::TRect{50, 60, 50 + w, 60 + h}));
  int glyph = 0;
  for (int32_t y = 60; y < 60 + h; ++y) {
    for (int32_t x = 50; x < 50 + w; ++x) {
      const plat::TColor p = scene.Pixel(x, y);
      ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF) << "yellow on black has equal red and green";
      ASSERT_EQ(p >> 16, 0u) << "and no blue";
      glyph += p == plat::clYellow;
    }
  }
  EXPECT_GT(glyph, w * h / 20);
}

TEST_F(TextOut, EmptyTextDrawsNothing) {
  c.TextOut(50, 60, "");
  EXPECT_EQ(Changed(scene, plat::clGray).Right, INT32_MIN);
}

// The cached mask only changes colour: same coverage, another colour.
TEST_F(TextOut, ChangingColourKeepsTheShape) {
  c.TextOut(10, 10, "GREAT 12");
  TBitmap yellow = scene;
  c.Font.Color = plat::clRed;
  c.TextOut(10, 10, "GREAT 12");
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x)
      ASSERT_EQ(yellow.Pixel(x, y) & 0xFF, scene.Pixel(x, y) & 0xFF) << x << "," << y;
}

// Drawn across any edge, the visible part equals that part of an unclipped
// drawing.
TEST_F(TextOut, ClipsAtEveryEdge) {
  const std::string text = "GREAT 345";
  TBitmap whole(600, 200, plat::clGray);
  whole.Canvas().Font = c.Font;
  whole.Canvas().Brush = c.Brush;
  whole.Canvas().TextOut(100, 100, text);
  const int32_t w = c.TextWidth(text), h = Height(20);
  struct At {
    int32_t x, y;
  };
  for (At at : {At{-w / 2, 5}, At{-w - 5, 5}, At{380, 290}, At{100, -h + 3}, At{-37, -11}}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    scene.Fill({0, 0, 400, 300}, plat::clGray);
    c.TextOut(at.x, at.y, text);
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 400; ++x) {
        const bool in_box = x >= at.x && x < at.x + w && y >= at.y && y < at.y + h;
        const plat::TColor want = in_box ? whole.Pixel(x - at.x + 100, y - at.y + 100) : plat::clGray;
        ASSERT_EQ(scene.Pixel(x, y), want) << x << "," << y;
      }
  }
}

// The banner of a streak near 999999999 is drawn at 500000000 points.
TEST_F(TextOut, HugeBannerIsQuickAndCoversTheSceneBelowItsTop) {
  const std::string banner = "GREAT 999999999";
  c.Font.Size = 500000000;
  auto start = std::chrono::steady_clock::now();
  const int32_t tw = c.TextWidth(banner);
  c.TextOut((400 - tw) / 2, 10, banner);
  EXPECT_LT(MillisSince(start), 500.0) << "first draw (an unbounded rendering takes seconds)";
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    c.Font.Color = i % 2 ? plat::clBlack : plat::clAqua;
    c.TextOut((400 - c.TextWidth(banner)) / 2, 10, banner);
  }
  EXPECT_LT(MillisSince(start) / 20, 25.0) << "each later draw";
  EXPECT_EQ(Changed(scene, plat::clGray), (plat::TRect{0, 10, 400, 300}));
}

// Without a box the glyphs blend over the picture, and only inside the clip:
// uncovered pixels keep the picture, fully covered ones take the colour.
TEST(DrawTextPx, WithoutABoxBlendsOverThePictureInsideTheClip) {
  const plat::FontStyle font{24, 72, false, false};
  const std::string text = "GREAT 88";
  TBitmap coverage(200, 40, plat::clBlack);
  plat::DrawTextPx(coverage, {0, 0, 200, 40}, 5, 5, text, font, plat::clWhite, true, plat::clBlack);
  const plat::TRect clip{20, 0, 60, 40};
  TBitmap over(200, 40, plat::clGray);
  plat::DrawTextPx(over, clip, 5, 5, text, font, plat::clWhite, false, plat::clRed);
  int covered = 0, blended = 0;
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const uint32_t a = coverage.Pixel(x, y) & 0xFF, got = over.Pixel(x, y) & 0xFF;
      const bool in_clip = x >= clip.Left && x < clip.Right;
      if (!in_clip || a == 0) {
        ASSERT_EQ(over.Pixel(x, y), plat::clGray) << x << "," << y;
      } else if (a == 255) {
        ASSERT_EQ(over.Pixel(x, y), plat::clWhite) << x << "," << y;
        ++covered;
      } else {
        const double want = 0x80 + (0xFF - 0x80) * a / 255.0;  // gray*(1-a) + white*a
        ASSERT_NEAR(got, want, 1.0) << x << "," << y;
        ++blended;
      }
    }
  }
  EXPECT_GT(covered, 0);
  EXPECT_GT(blended, 0);
}

// Kanji drawn from the face itself, not its missing-glyph box: a face
// without them draws every unknown character alike.
TEST(Face, HasJapaneseGlyphs) {
  ASSERT_FALSE(plat::FontPath().empty());
  EXPECT_TRUE(std::filesystem::exists(plat::FontPath())) << plat::FontPath();
  auto draw = [](const std::string& text) {
    TBitmap b(80, 60, plat::clBlack);
    b.Canvas().Font.Size = 24;
    b.Canvas().Font.Color = plat::clWhite;
    b.Canvas().Brush.Color = plat::clBlack;
    b.Canvas().TextOut(0, 0, text);
    return b;
  };
  const TBitmap baku = draw(plat::Cp932("爆")), ha = draw(plat::Cp932("破"));
  const TBitmap replacement = draw("\xFF");  // not CP932: drawn as U+FFFD
  EXPECT_NE(Changed(baku, plat::clBlack).Right, INT32_MIN) << "no ink";
  EXPECT_FALSE(SamePixels(baku, ha));
  EXPECT_FALSE(SamePixels(baku, replacement));
  EXPECT_FALSE(SamePixels(ha, replacement));
  EXPECT_GT(Width(plat::Cp932("爆破"), 24), 0);
}

TEST(Face, BoldAndItalicChangeTheDrawing) {
  auto draw = [](bool bold, bool italic) {
    TBitmap b(200, 60, plat::clBlack);
    b.Canvas().Font = {30, plat::clWhite, bold, italic};
    b.Canvas().TextOut(0, 0, "MISS");
    return b;
  };
  const TBitmap plain = draw(false, false);
  EXPECT_FALSE(SamePixels(plain, draw(true, false)));
  EXPECT_FALSE(SamePixels(plain, draw(false, true)));
}

}  // namespace

// A label lays out no more of its caption than its width can show: a
// caption of a megabyte paints at once, with the pixels of a short one.
TEST(LabelCaption, AMegabyteCaptionPaintsLikeAShortOne) {
  struct Row {
    const char* what;
    plat::TAlignment alignment;
    std::string shown, hidden_before, hidden_after;  // only `shown` can show
  };
  // Far wider than the label on each side; an even count of characters in
  // all, so that as many are left out on either side of the middle.
  const std::string pad(150, 'W');
  const std::string mb(size_t{1} << 20, 'W');
  const Row rows[] = {
      {"left", plat::TAlignment::Left, plat::Cp932("ソ表Ghost!") + pad, "", mb},
      {"centred", plat::TAlignment::Center, pad + plat::Cp932("ソ表Ghost!") + pad, mb, mb},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto paint = [&](const std::string& caption) {
      plat::TForm form;
      form.ClientWidth = 401, form.ClientHeight = 21;
      plat::TLabel label{&form, "label"};
      label.SetBounds(0, 0, 401, 21);
      label.Font = {19, plat::clLime, true, true};
      label.Color = 0x404000;
      label.Alignment = r.alignment;
      label.Caption = caption;
      TBitmap client;
      form.PaintClient(client);
      return client;
    };
    const TBitmap short_one = paint(r.shown);
    const auto start = std::chrono::steady_clock::now();
    const TBitmap long_one = paint(r.hidden_before + r.shown + r.hidden_after);
    EXPECT_LT(MillisSince(start), 500.0);
    EXPECT_TRUE(SamePixels(short_one, long_one));
    EXPECT_NE(Changed(short_one, 0x404000).Right, INT32_MIN) << "the caption shows";
  }
}

// A label over the scene says where it writes, so that the window can take
// the rest from the scene: a transparent one only in its text's box.
TEST(LabelCaption, PaintsOnlyWhereItSaysItDoes) {
  struct Row {
    const char* what;
    bool transparent;
    plat::TAlignment alignment;
    plat::TTextLayout layout;
    std::string caption;
  };
  const std::string question = "12+15=27";
  const Row rows[] = {
      {"the question, centred", true, plat::TAlignment::Center, plat::TTextLayout::Top, question},
      {"left, at the bottom", true, plat::TAlignment::Left, plat::TTextLayout::Bottom, question},
      {"centred in height", true, plat::TAlignment::Left, plat::TTextLayout::Center, plat::Cp932("ソ表")},
      {"wider than the label", true, plat::TAlignment::Center, plat::TTextLayout::Top, std::string(200, 'W')},
      {"no caption", true, plat::TAlignment::Center, plat::TTextLayout::Top, ""},
      {"opaque", false, plat::TAlignment::Center, plat::TTextLayout::Top, question},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    plat::TForm form;
    form.ClientWidth = 420, form.ClientHeight = 60;
    form.Color = plat::clGray;
    plat::TLabel label{&form, "label"};
    label.SetBounds(10, 12, 401, 35);
    label.Font = {27, plat::clAqua, false, false};
    label.Color = plat::clNavy;
    label.Transparent = r.transparent;
    label.Alignment = r.alignment;
    label.Layout = r.layout;
    label.Caption = r.caption;
    TBitmap client;
    form.PaintClient(client);
    const plat::TRect says = label.PaintsIn(), wrote = Changed(client, plat::clGray);
    if (r.caption.empty()) {
      EXPECT_EQ(wrote.Right, INT32_MIN) << "nothing written";
      EXPECT_TRUE(says.Right <= says.Left || says.Bottom <= says.Top);
      continue;
    }
    ASSERT_NE(wrote.Right, INT32_MIN) << "the caption shows";
    EXPECT_GE(wrote.Left, says.Left);
    EXPECT_GE(wrote.Top, says.Top);
    EXPECT_LE(wrote.Right, says.Right);
    EXPECT_LE(wrote.Bottom, says.Bottom);
    const plat::TRect bounds{10, 12, 411, 47};
    if (!r.transparent) {
      EXPECT_EQ(says, bounds);
    } else if (r.caption.size() > 100) {
      EXPECT_EQ(says.Left, bounds.Left) << "cut to the label";
      EXPECT_EQ(says.Right, bounds.Right);
    } else {
      EXPECT_LT(says.Right - says.Left, 401 / 2) << "no wider than its text";
    }
    if (r.transparent) {
      EXPECT_LT(says.Bottom - says.Top, 35) << "no taller than its text";
    }
  }
}

// Whole characters only: a double-byte character is never split, and a lead
// byte left alone at the end counts as one character.
TEST(Cp932Cut, KeepsWholeCharactersAtTheHeadAndInTheMiddle) {
  const std::string so = plat::Cp932("ソ"), hyo = plat::Cp932("表");
  const std::string lone_lead = "\x83";
  struct Case {
    const char* what;
    std::string text;
    size_t max_chars;
    std::string head, middle;
  } cases[] = {
      {"short enough", "abc", 3, "abc", "abc"},
      {"ascii", "abcdefg", 3, "abc", "cde"},
      {"double-byte", so + hyo + so + hyo + so, 2, so + hyo, hyo + so},
      {"mixed", "a" + so + "b" + hyo + "c", 3, "a" + so + "b", so + "b" + hyo},
      {"lone lead byte at the end", "ab" + so + lone_lead, 3, "ab" + so, "ab" + so},
      {"lone lead byte in the middle part", "abc" + so + lone_lead, 3, "abc", "bc" + so},
      {"fewer characters than bytes", so + so, 2, so + so, so + so},
      {"nothing", "abc", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plat::Cp932Head(c.text, c.max_chars), c.head);
    EXPECT_EQ(plat::Cp932Middle(c.text, c.max_chars), c.middle);
  }
}

// The Latin-1 converter SDL opens for every key stays loaded between keys,
// also while other conversions come and go (which is when glibc unloads a
// module no descriptor uses).
TEST(KeyTextConverter, StaysLoadedBetweenKeys) {
  auto loaded = [] {
    return dl_iterate_phdr(
               [](dl_phdr_info* info, size_t, void*) {
                 return info->dlpi_name && std::strstr(info->dlpi_name, "ISO8859-1.so") ? 1 : 0;
               },
               nullptr) != 0;
  };
  plat::HoldKeyTextConverter();
  for (int key = 0; key < 3; ++key) {
    const iconv_t cd = iconv_open("UTF-8", "ISO-8859-1");  // as SDL does per key
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    iconv_close(cd);
    for (int i = 0; i < 3; ++i) plat::Utf8("LV");
    EXPECT_TRUE(loaded()) << "after key " << key;
  }
}
