// Dash commands typed into the launcher: any line is handled or left alone;
// a line that does not begin with "-" is never taken as one, and the hint of
// any text is found.
#include "FuzzSupport.h"
#include "engine/DashCommands.h"

using namespace qx;
using namespace qxfuzz;

namespace {

// Counts the port calls in one number, whichever method is called and with what arguments, so that
// one comparison below tells whether a line had an effect.
struct Ui : DashUiPort {
  int calls = 0;
  void SelectAllInput() override { ++calls; }
  void SetNewWord(const String&, bool) override { ++calls; }
  void OpenSettingsTask(TSettingsTask) override { ++calls; }
  void OpenSettingsItem(const TMyOpenSettingsItem&) override { ++calls; }
  void AddNewKeyWord(const String&, const String&, const String&) override { ++calls; }
  void ShowIfInactive() override { ++calls; }
  void SetDesign() override { ++calls; }
  void SaveSettingsFile() override { ++calls; }
  void OpenSettingsFileAfterShutdown() override { ++calls; }
  void CloseMainWindow() override { ++calls; }
  void OpenNotes(const String&) override { ++calls; }
  void PopupMainMenuAtInput() override { ++calls; }
  void WriteReport() override { ++calls; }
};

struct Opener : OpenTargetPort {
  int calls = 0;
  void OpenFolder(const String&) override { ++calls; }
  void OpenPage(const String&, bool) override { ++calls; }
};

// Runs the step inside RunAfter and ignores the delay. A deferred step thus finishes while the
// ports and settings of this input still exist, and its calls are counted before the checks.
struct Later : SchedulerPort {
  void RunAfter(int, std::function<void()> step) override { step(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String line = TextOf(data, size);
  (void)GetMinusCommandHint(line, u"<none>");

  TSettings settings;
  Ui ui;
  Opener open;
  Later later;
  // The ports and settings are locals declared before dash, so they outlive it.
  TDashCommands dash(settings, ui, open, &later, DashOptions{Scratch(), Scratch(), false, false});
  const bool acted = dash.CheckMinusCommand(line);
  // The empty test comes first because front() needs at least one character. A line such as " -x"
  // begins with a blank and so must be refused with both counters at 0.
  if (line.empty() || line.front() != u'-') {
    Check(!acted, "a line without a leading minus is no dash command");
    CheckEqual(0, ui.calls + open.calls, "a line without a leading minus changes nothing");
  }
  return 0;
}
