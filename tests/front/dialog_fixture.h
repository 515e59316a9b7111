// For tests of other subsystems that look into a dialog while it runs: every message the
// dialog runtime sends a procedure reaches the watcher first.
#pragma once

#include "front/dialogs.h"

namespace front_test {

// Watches until destroyed.
class DialogWatch {
 public:
  explicit DialogWatch(DlgObserver observer) { Dlg_SetObserver(observer); }
  ~DialogWatch() { Dlg_SetObserver(nullptr); }
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;
};

}  // namespace front_test
