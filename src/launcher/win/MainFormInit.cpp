// The main window's early initialisation: it runs before the window's create
// handler, so everything the handler needs (lists, settings) is ready.
#include "launcher/win/MainForm.h"
#include "ui/Dpi.h"

namespace qx {

void TMainForm::MyInit() {
  if (IsScaledBuild()) HighDpiBuild = true;
}

}  // namespace qx
