// The main window TForm1: its components, the game state its handlers
// share, and the handlers themselves. The handlers live in the folder of the
// subsystem that owns them (shell/, play/, scene/, results/).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/picture.h"
#include "platform/sound_mixer.h"
#include "platform/timer.h"
#include "scene/banner_text.h"
#include "scene/painter.h"

// The hi-score record: its holder and score, and this game's counts.
struct tmy {
  std::string name;  // CP932
  int32_t hi_score = 0;
  int32_t spare = 0;
  int32_t hits = 0;
  int32_t misses = 0;
  friend bool operator==(const tmy&, const tmy&) = default;
};

inline constexpr int kSpriteTableSize = 100;
using SpriteTable = std::array<int32_t, kSpriteTableSize>;

// The whole state of the game. Everything is zero, false or empty before the
// window exists; FormCreate sets the start values.
struct GameState {
  tmy rec;
  int32_t level = 0;
  int32_t streak = 0;
  int32_t score = 0;
  int32_t zombies = 0;
  int32_t time_left = 0;
  int32_t num_a = 0, num_b = 0;
  std::string question;  // "12+15="
  std::string answer;    // the digits typed so far
  std::string banner;    // "GREAT n", "MISS" or empty
  int32_t effect_tick = 0;
  int32_t color_step = 0;
  int32_t moon_x = 0, moon_y = 0;
  bool moon_on = false;
  SpriteTable bat_x{}, bat_y{};
  SpriteTable zombie_x{}, zombie_y{}, zombie_grow{};
  SpriteTable cat_x{}, cat_y{};
  SpriteTable day_x{}, day_y{};
};

class TForm1 : public plat::TForm, public GameState {
 public:
  // Builds the components and runs FormCreate. Tests pass Output::Manual.
  explicit TForm1(plat::TWaveMix::Output sound = plat::TWaveMix::Output::Device);
  ~TForm1() override;

  // Visible components, bottom to top among labels and pictures; the panels
  // and buttons lie above them all.
  plat::TLabel score_l{this, "score_l"};
  plat::TImage cg{this, "cg"};
  plat::TImage fukurou{this, "fukurou"};
  plat::TLabel main_l{this, "main_l"};
  plat::TLabel main_l2{this, "main_l2"};
  plat::TLabel score_l2{this, "score_l2"};
  plat::TGroupBox entry_box{this, "entry_box"};
  plat::TLabel Label1{&entry_box, "Label1"};
  plat::TLabel Label2{&entry_box, "Label2"};
  plat::TEdit name_l{&entry_box, "name_l"};
  plat::TButton Button2{&entry_box, "Button2"};
  plat::TButton about_b{this, "about_b"};
  plat::TGroupBox name_box{this, "name_box"};
  plat::TImage Image1{&name_box, "Image1"};

  // Picture holders: sources copied onto the scene, never shown.
  plat::TBitmap bak, koumori, zonbi, cat, moon, day;
  plat::TBitmap icon;

  plat::TWaveMix WaveMix1;
  plat::TTimer Timer1, Timer2, Timer3;

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void FormKeyDown(uint16_t Key);
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void Button2Click();
  void about_bClick();
  void Image1MouseDown();

  // Methods the handlers share.
  void LoadScoreFile();
  // False, with a message, when another run saved a record this score no
  // longer beats.
  bool SaveScoreFile();
  void RemoveStaleSaves();  // temporaries an interrupted save left behind
  void WritePostingFile();
  void PlayWave(const std::string& name);
  void NewQuestion();
  void EndGame();
  int32_t AccuracyPercent() const;

 private:
  void BuildComponents();
  void ComposeScene();  // the scene tick up to the sprites
  void DrawBanner();    // the banner, last in the scene tick

  scene::Painter scene_painter_;  // what the scene tick drew last, so that it repaints only what changed
  scene::BannerText banner_text_;  // the banner's text in each colour it took lately
  plat::TWaveMix::Wave last_wave = 0;
  std::map<std::string, plat::TWaveMix::Wave> opened_waves_;  // each file decoded once
};

// The main window, once created.
extern TForm1* Form1;
