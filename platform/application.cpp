#include "platform/application.h"

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/timer.h"
#include "platform/window_backend.h"

namespace plat {

TApplication& Application() {
  static TApplication app;
  return app;
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(RunMode mode) {
  mode_ = mode;
  if (mode_ == RunMode::Window && !backend_) backend_ = std::make_unique<Backend>();
}

uint64_t TApplication::NowMs() const {
  return mode_ == RunMode::Window ? Backend::WallMs() : virtual_now_;
}

void TApplication::AdvanceBy(uint64_t ms) {
  uint64_t target = virtual_now_ + ms;
  while (TTimer* t = EarliestDueTimer(target)) {
    virtual_now_ = std::max(virtual_now_, t->NextDue());
    t->Fire(virtual_now_);
  }
  virtual_now_ = target;
}

uint64_t TApplication::FramesPresented() const { return backend_ ? backend_->frames_presented : 0; }

void TApplication::DeliverDueTimers(uint64_t now) {
  // Each due timer once, earliest first; Fire moves it past `now`.
  while (TTimer* t = EarliestDueTimer(now)) t->Fire(now);
}

void TApplication::Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& e) {
  ShowDialog(DialogRecord::Kind::Error, ErrorBoxText(e.what()));
}

void TApplication::ShowMessage(const std::string& text) { ShowDialog(DialogRecord::Kind::Message, text); }

void TApplication::ShowDialog(DialogRecord::Kind kind, const std::string& text) {
  DialogRecord record{kind, Title, text};
  if (mode_ == RunMode::Headless) {
    dialogs_.push_back(record);
    if (OnDialog) OnDialog(record);
    return;
  }
  dialogs_.push_back(record);
  backend_->RunModal(record, main_form_);
}

void TApplication::Run(TForm& main_form) {
  main_form_ = &main_form;
  if (mode_ != RunMode::Window) return;
  backend_->OpenMainWindow(main_form);
  main_form.Activate();
  while (!main_form.Closed()) {
    backend_->PumpOnce(nullptr);
    DeliverDueTimers(NowMs());
    backend_->PresentIfDue(main_form, nullptr);
  }
  backend_->CloseMainWindow();
}

}  // namespace plat
