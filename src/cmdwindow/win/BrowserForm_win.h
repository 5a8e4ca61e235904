// The stand-alone browser window: a top-level window of its own that shows one
// page on the engine in use, with the function keys of such windows.
#pragma once

#include <windows.h>

#include <memory>

#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/BrowserKeys.h"
#include "ui/Form.h"

namespace qx {

class TBrowserForm;

// What a stand-alone window needs of the program: its page controls, made on
// its own window, and a place to go when it is closed.
struct BrowserFormOwner {
  virtual ~BrowserFormOwner() = default;
  // Each nullptr when its engine cannot be made on this system. The embedded
  // engine reports the end of its creation through OnCreateCompleted.
  virtual std::unique_ptr<EmbeddedBrowserControl> CreateEmbedded(HWND window, BrowserEngineEvents& events) = 0;
  virtual std::unique_ptr<BrowserControl> CreateFallback(HWND window, BrowserEngineEvents& events) = 0;
  virtual void Notify(const String& text) = 0;
  // The window is gone: the object may be freed, but not from inside this call.
  virtual void FormClosed(TBrowserForm& form) = 0;
};

inline constexpr wchar_t kBrowserFormClass[] = L"TBrowserForm";
inline constexpr int kBrowserFormWidth = 800;  // not scaled
inline constexpr int kBrowserFormHeight = 600;

class TBrowserForm final : public TForm, private BrowserFormPort {
 public:
  // keys and owner outlive the window.
  TBrowserForm(BrowserFormOwner& owner, ExternalKeyPort& keys);
  ~TBrowserForm() override;

  // Creates the window on url and shows it: the embedded engine unless
  // fallbackInUse, else (or when that cannot be made) the fallback. False,
  // with no window, when neither engine can make a page control.
  bool Open(const String& url, bool fullScreen, bool fallbackInUse);

  // Focus the page after its first completed navigation.
  bool focusBrowser = false;

  // The page's current address; empty without a page control.
  String Url() override;
  bool Maximized() override;
  // Queues the close; closing frees the window.
  void CloseAsync() override;
  // Full screen: no border, maximized; otherwise a sizeable border and the
  // normal state.
  void SetFullScreen(bool fullScreen) override;

  bool Closed() const { return closed_; }
  // The stand-alone window's key handler is registered (its engine is made).
  bool KeysRegistered() const { return keys_ != nullptr; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class Events final : public BrowserEngineEvents {
   public:
    explicit Events(TBrowserForm& f) : f_(f) {}
    void OnCreateCompleted(bool succeeded) override { f_.EdgeBrowserCreateWebViewCompletedExternal(succeeded); }
    void OnNavigationCompleted(bool succeeded) override { f_.NavigationCompleted(succeeded); }
    // A stand-alone window serves no page protocol.
    void OnWebMessage(const String&) override {}
    bool OnAcceleratorKey(BrowserKeyKind kind, int vk) override { return f_.AcceleratorKey(kind, vk); }

   private:
    TBrowserForm& f_;
  };

  void EdgeBrowserCreateWebViewCompletedExternal(bool succeeded);
  void NavigationCompleted(bool succeeded);
  bool AcceleratorKey(BrowserKeyKind kind, int vk);
  // Makes the fallback's control in place of the embedded one; false when it cannot.
  bool SwitchToFallback();
  void ShowPage();
  void Closing();

  BrowserFormOwner& owner_;
  ExternalKeyPort& keyPort_;
  Events events_{*this};
  std::unique_ptr<BrowserControl> control_;
  std::unique_ptr<BrowserControl> retired_;  // a failed control, freed with the window
  bool embedded_ = false;
  bool creating_ = false;
  bool closed_ = false;
  String url_;
  std::unique_ptr<TAcceleratorKeyHandlerExternal> keys_;
};

}  // namespace qx
