// The program entry: the application object, its title, the main window and
// the event loop until that window closes.
#include <memory>

#include "platform/application.h"
#include "platform/text.h"
#include "shell/Unit1.h"

int main() {
  plat::TApplication& app = plat::Application();
  app.Initialize(plat::RunMode::Window);
  app.Title = plat::Cp932("Hollowmere");
  auto form = std::make_unique<TForm1>();
  app.Run(*form);
  form.reset();  // FormDestroy
  return 0;
}
