// The form of a modal message box: the text, an optional stop icon, one OK
// button. Built from our own controls; the backend shows it in a window.
#pragma once

#include <memory>
#include <string>

#include "platform/form.h"

namespace plat {

class TMessageBoxForm : public TForm {
 public:
  TMessageBoxForm(const std::string& caption, const std::string& text, bool stop_icon);
  bool Answered() const { return Closed(); }
  void KeyDown(uint16_t key, bool ctrl = false);

 private:
  TImage icon_{this, "icon"};
  TLabel text_{this, "text"};
  TButton ok_{this, "ok"};
};

}  // namespace plat
