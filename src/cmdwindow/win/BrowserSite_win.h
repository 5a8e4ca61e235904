// Where the internal browser lives in the running program: its page controls
// on the command window's panel, the engines this system can make, and the
// permission prompt as a warning dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/PageProtocol.h"
#include "cmdwindow/win/BrowserForm_win.h"

namespace qx {

struct CmdInputLineHost;
struct CmdLauncherWindowHost;

class TCmdBrowserSite final : public BrowserHostPort, public BrowserEngineFactory, public BrowserFormOwner {
 public:
  struct Links {
    std::function<void()> updateBadges;
    std::function<void(const String& text, int type)> sendText;
    std::function<int(const LaunchRequest& request)> launch;
    std::function<bool()> inputShowsIdleInfo;
    std::function<HWND()> inputEdit;
    std::function<void()> openHelp;
    std::function<void()> openExpandedEditor;
    std::function<void(const String& text)> setNewWord;
    std::function<void()> centerLauncher;
    std::function<bool(const String& url)> openUrlInBrowser;
    std::function<void()> showLauncherKeepingInput;
    // Frees closed stand-alone windows outside their own messages.
    SchedulerPort* later = nullptr;
  };
  // input is the line the browser reads and focuses; window shows its notices.
  TCmdBrowserSite(CmdInputLineHost& input, CmdLauncherWindowHost& window, Links links)
      : input_(input), window_(window), links_(std::move(links)) {}
  ~TCmdBrowserSite() override;

  // --- BrowserEngineFactory
  std::unique_ptr<EmbeddedBrowserControl> CreateEmbedded(const String& userDataFolder,
                                                         BrowserEngineEvents& events) override;
  std::unique_ptr<BrowserControl> CreateFallback(const String& userDataFolder, BrowserEngineEvents& events) override;

  // --- BrowserFormOwner: the engines on a stand-alone window
  std::unique_ptr<EmbeddedBrowserControl> CreateEmbedded(HWND window, BrowserEngineEvents& events) override;
  std::unique_ptr<BrowserControl> CreateFallback(HWND window, BrowserEngineEvents& events) override;
  void FormClosed(TBrowserForm& form) override;

  // --- BrowserHostPort
  bool CommandWindowExists() override;
  bool CommandWindowVisible() override;
  void HideTextView() override;
  void HideOtherElements() override;
  void DisplayListForCustomDisplay() override;
  void ShowCustomElement() override;
  void DismissCustomElement() override;
  bool BrowserIsFocusedElement() override;
  void UpdateBadges() override;
  void FocusInput() override;
  void Notify(const String& text) override;
  String BrowserDataFolder() override;
  void DeleteBrowserData() override;
  bool KeywordAlive(const TExeWord* keyword) override;
  void SendText(const String& text, int type) override;
  bool OpenBrowserForm(const String& url, bool fullScreen, bool fallbackInUse, ExternalKeyPort& keys) override;
  void ShowLauncherKeepingInput() override;
  bool CommandWindowShowsElement() override;
  bool InputEmpty() override;
  bool InputWhollySelected() override;
  bool InputShowsIdleInfo() override;
  int Launch(const LaunchRequest& request) override;
  bool ShiftDown() override { return ::GetKeyState(VK_SHIFT) < 0; }
  void OpenHelp() override;
  void OpenExpandedEditor() override;
  void SetNewWord(const String& text) override;
  void CenterLauncher() override;
  bool OpenUrlInBrowser(const String& url) override;

 private:
  CmdInputLineHost& input_;
  CmdLauncherWindowHost& window_;
  Links links_;
  // The open stand-alone windows; each is freed after its window closes.
  std::vector<std::unique_ptr<TBrowserForm>> forms_;
};

}  // namespace qx
