// The end of the game: the results drawn over the end picture, the name
// entry of a new record and its saving, and the credits panel.
#include <string>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/Unit1.h"

namespace {

constexpr int32_t kSceneWidth = 400, kSceneHeight = 300;
constexpr int32_t kResultSize = 20, kHolderSize = 18;
constexpr int32_t kScoreTop = 69, kHolderTop = 99, kAccuracyTop = 129, kRecordTop = 159;
constexpr int32_t kCreditsLeft = 24, kCreditsTop = 20;

// Centred across the picture in the canvas's current font.
void TextCentred(plat::TCanvas& canvas, int32_t top, const std::string& text) {
  canvas.TextOut((canvas.Bitmap().Width() - canvas.TextWidth(text)) / 2, top, text);
}

}  // namespace

void TForm1::EndGame() {
  PlayWave("on.wav");
  Timer2.SetEnabled(false);
  Timer1.SetEnabled(false);
  Timer3.SetEnabled(false);
  main_l.Caption.clear();
  fukurou.Visible = false;
  // A missing end picture leaves here: the error box reports it and the
  // scene keeps its last frame.
  bak.LoadFromFile(plat::DataPath("\\cg\\end2.bmp"));
  plat::TCanvas& canvas = cg.Canvas();
  canvas.CopyRect({0, 0, kSceneWidth, kSceneHeight}, bak.Canvas(), {0, 0, kSceneWidth, kSceneHeight});
  // The scene tick leaves the brush black; a game that ends before any scene
  // tick would otherwise draw its lines on white boxes.
  canvas.Brush.Color = plat::clBlack;
  canvas.Font.Color = plat::clYellow;
  canvas.Font.Size = kResultSize;
  TextCentred(canvas, kScoreTop, score_l.Caption);
  canvas.Font.Size = kHolderSize;
  TextCentred(canvas, kHolderTop, score_l2.Caption);
  canvas.Font.Size = kResultSize;
  TextCentred(canvas, kAccuracyTop, plat::Cp932("正解率：") + plat::IntToStr(AccuracyPercent()) + plat::Cp932("％"));
  about_b.Visible = true;
  if (score > rec.hi_score) {
    PlayWave("on.wav");
    canvas.Font.Color = plat::clFuchsia;
    TextCentred(canvas, kRecordTop, plat::Cp932("★記録更新!!ゾンビ!!★"));
    entry_box.Visible = true;
  }
}

void TForm1::Button2Click() {
  if (name_l.Text.empty()) {
    plat::Application().ShowMessage(plat::Cp932("名前を入力せよ！"));
    return;
  }
  PlayWave("on.wav");
  rec.hi_score = score;
  rec.name = name_l.Text;
  // A failure in either file leaves here with the window open: pressing the
  // button again repeats every step.
  if (!SaveScoreFile()) return;  // another run's better record stays
  WritePostingFile();
  Close();
}

void TForm1::about_bClick() {
  if (name_box.Visible) {
    PlayWave("gya1.wav");
    name_box.Visible = false;
  } else {
    PlayWave("gya2.wav");
    name_box.Left = kCreditsLeft;
    name_box.Top = kCreditsTop;
    name_box.Visible = true;
  }
}

void TForm1::Image1MouseDown() { name_box.Visible = false; }
