// TForm1's components with their settings, the creation sequence and the
// accuracy the status lines, the results and the posting file show.
#include <exception>
#include <vector>

#include "assets/builtin.h"
#include "platform/application.h"
#include "platform/files.h"
#include "platform/random.h"
#include "shell/Unit1.h"
#include "shell/texts.h"

using namespace plat;

TForm1* Form1 = nullptr;

namespace {

void LoadBuiltin(TBitmap& b, assets::Blob blob) {
  try {
    b.LoadFromMemory(blob.data, blob.size);
  } catch (const std::exception&) {
    // A broken build leaves the sprite blank rather than the game unplayable.
  }
}

void StatusLabel(TLabel& l, int32_t top, int32_t height, TColor bg, TControlFont font, TTextLayout layout) {
  l.SetBounds(0, top, 401, height);
  l.Color = bg;
  l.Font = font;
  l.Alignment = TAlignment::Center;
  l.Layout = layout;
}

}  // namespace

TForm1::TForm1(TWaveMix::Output sound) : WaveMix1(sound) {
  Form1 = this;
  BuildComponents();
  FormCreate();
}

TForm1::~TForm1() {
  FormDestroy();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildComponents() {
  Caption = Cp932("Quillonby！！ver1.0");
  ScreenLeft = 193;
  ScreenTop = 108;
  ClientWidth = 398;
  ClientHeight = 358;
  Font = {12, clBlack, false, false};
  KeyPreview = false;
  LoadBuiltin(icon, assets::IconBmp());
  Icon = &icon;
  OnKeyDown = [this](uint16_t key, bool) { FormKeyDown(key); };

  const TControlFont score_font{19, clLime, true, true};
  StatusLabel(score_l, 316, 21, 0x404000, score_font, TTextLayout::Bottom);
  score_l.Caption = "score_l";

  cg.SetBounds(0, 0, 400, 300);
  cg.Picture.SetSize(400, 300);
  // The scene changes every clock period: the window reads it where it is drawn.
  InPlaceImage = &cg;

  fukurou.SetBounds(316, 24, 24, 55);
  LoadBuiltin(fukurou.Picture, assets::OwlBmp());
  fukurou.Visible = false;

  main_l.SetBounds(0, 128, 401, 29);
  main_l.Transparent = true;
  main_l.Font = {27, clAqua, false, false};
  main_l.Alignment = TAlignment::Center;
  main_l.Caption = texts::kTitlePrompt;

  StatusLabel(main_l2, 300, 17, 0x808040, {16, clBlue, true, false}, TTextLayout::Top);

  StatusLabel(score_l2, 336, 21, 0x404000, score_font, TTextLayout::Bottom);
  score_l2.Caption = "score_l2";

  entry_box.SetBounds(0, 216, 397, 85);
  entry_box.Color = clBlack;
  entry_box.Font = {12, clYellow, true, false};
  entry_box.Caption = Cp932("エントリーネーム");
  entry_box.Visible = false;

  const TControlFont entry_font{16, clAqua, true, true};
  Label1.SetBounds(8, 16, 176, 16);
  Label1.Color = clNavy;
  Label1.Font = entry_font;
  Label1.Caption = Cp932("記録更新おめでとう！！");
  Label2.SetBounds(8, 32, 0, 0);
  Label2.AutoSize = true;
  Label2.Color = clNavy;
  Label2.Font = entry_font;
  Label2.Caption = Cp932("エントリーネームを入力せよ！！");

  name_l.SetBounds(248, 16, 125, 30);
  name_l.Font = {24, clWindowText, true, false};
  name_l.Text = Cp932("？？？？");
  name_l.MaxLength = 8;

  Button2.SetBounds(284, 56, 109, 25);
  Button2.Font = {12, clBlack, true, false};
  Button2.Caption = "SAVE END!!!";
  Button2.OnClick = [this] { Button2Click(); };

  about_b.SetBounds(288, 192, 109, 25);
  about_b.Font = {12, clWindowText, true, false};
  about_b.Caption = Cp932("つくった人は？");
  about_b.Visible = false;
  about_b.OnClick = [this] { about_bClick(); };

  // Parked below the client area until the credits button places it.
  name_box.SetBounds(24, ClientHeight + 20, 353, 165);
  name_box.Color = clBlack;
  name_box.Font = {12, clRed, true, false};
  name_box.Caption = "WHO MADE IT";
  name_box.Visible = false;
  name_box.OnMouseDown = [this] { Image1MouseDown(); };
  Image1.SetBounds(36, 12, 300, 150);
  LoadBuiltin(Image1.Picture, assets::CreditsBmp());
  Image1.OnMouseDown = [this] { Image1MouseDown(); };

  TabOrder = {&name_l, &Button2, &about_b};

  LoadBuiltin(koumori, assets::BatBmp());
  LoadBuiltin(zonbi, assets::ZombieBmp());
  LoadBuiltin(cat, assets::CatBmp());
  LoadBuiltin(moon, assets::MoonBmp());
  LoadBuiltin(day, assets::DayBmp());

  WaveMix1.SetActivated(true);
  WaveMix1.SetChannels(1);

  Timer1.SetInterval(5);
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.SetInterval(1000);
  Timer2.OnTimer = [this] { Timer2Timer(); };
  Timer3.SetInterval(10);
  Timer3.OnTimer = [this] { Timer3Timer(); };
}

void TForm1::FormCreate() {
  Randomize();
  RemoveStaleSaves();
  // A missing record or background is reported and the rest still runs, so
  // the game stays playable. The report waits until every start value is
  // set: the error box's loop delivers timer ticks, and a status tick that
  // found time_left still 0 would end the game behind the box.
  std::vector<std::exception_ptr> failed;
  const auto step = [&failed](const auto& run) {
    try {
      run();
    } catch (const std::exception&) {
      failed.push_back(std::current_exception());
    }
  };
  step([this] { LoadScoreFile(); });
  step([this] {
    const std::string path = DataPath("\\cg\\tujyo.bmp");
    cg.Picture.LoadFromFile(path);
    bak.LoadFromFile(path);
  });
  cat_y.fill(256);
  cat_x.fill(460);
  zombie_y.fill(156);
  zombie_x.fill(-100);
  day_x.fill(-128);
  day_y.fill(15);
  moon_y = 5;
  moon_x = -60;
  level = 1;
  zombies = 0;
  time_left = 60;
  rec.spare = 1;
  rec.hits = 0;
  rec.misses = 0;
  for (const std::exception_ptr& e : failed) Application().Dispatch([&e] { std::rethrow_exception(e); });
}

int32_t TForm1::AccuracyPercent() const {
  // 64-bit: the held counts (444444444) times 100 would overflow 32 bits.
  int64_t numerator = int64_t{rec.hits} * 100 + 100;
  int64_t divisor = int64_t{rec.hits} + rec.misses + 1;
  return static_cast<int32_t>(numerator / divisor);
}
