/*
 * Hosts the system's web-browser control in a child window and drives it through COM.
 * TWebBrowserControl owns the window and the interface pointers, while TSite is the
 * reference-counted object that the browser calls back. Events run from TSite::Invoke to
 * DocumentComplete, which drops those of frames and reports the rest to the BrowserEngineEvents
 * given at creation. Create has to succeed before the control is used, and the destructor takes
 * the parts down in a fixed order, leaving the COM apartment last.
 */
#include "cmdwindow/win/WebBrowserEngine_win.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ole2.h>
#include <oleidl.h>

#include <atomic>
#include <optional>

#include "ui/Com.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The system's HTML document class (the import library does not carry it).
const CLSID kHtmlDocumentClass = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// A BSTR for the length of one call.
class Bstr {
 public:
  // The length is passed along, so the text may contain null characters. The string is freed with
  // this object, so a callee that wants to keep it must copy it.
  explicit Bstr(const String& s) : b_(::SysAllocStringLen(W(s), static_cast<UINT>(s.size()))) {}
  ~Bstr() { ::SysFreeString(b_); }
  // A copy would free the same string twice.
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }

 private:
  BSTR b_;
};

class TWebBrowserControl;

// The container's COM side. It lives as long as the control holds references
// to it, and forgets the control when the control goes.
class TSite final : public IOleClientSite, public IOleInPlaceSite, public IDispatch {
 public:
  TSite(HWND window, TWebBrowserControl* owner) : window_(window), owner_(owner) {}
  // The browser may still hold references to the site after this; Invoke then finds no owner and
  // does nothing.
  void Forget() { owner_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // COM tells objects apart by their IUnknown pointer, so this request must give the same base
    // each time; the class has three bases that could serve.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
      *out = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2)
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** c) override {
    if (c) *c = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow / IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* w) override {
    if (!w) return E_POINTER;
    *w = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  // Tells the browser where it may draw: position and clip are both the host window's whole client
  // area. Null for frame and doc means that there are no menus, toolbars or borders to negotiate.
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                             LPRECT pos, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override {
    if (frame) *frame = nullptr;
    if (doc) *doc = nullptr;
    RECT r{};
    ::GetClientRect(window_, &r);
    if (pos) *pos = r;
    if (clip) *clip = r;
    if (info) {
      info->fMDIApp = FALSE;
      info->hwndFrame = ::GetAncestor(window_, GA_ROOT);
      info->haccel = nullptr;
      info->cAccelEntries = 0;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IDispatch: the browser's events
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO*, UINT*) override;

 private:
  // Starts at one for the creator; site_ takes over that reference in Create without another
  // AddRef.
  std::atomic<ULONG> refs_{1};
  HWND window_;
  TWebBrowserControl* owner_;
};

class TWebBrowserControl final : public BrowserControl {
 public:
  TWebBrowserControl(HWND parent, BrowserEngineEvents& events) : parent_(parent), events_(events) {}
  ~TWebBrowserControl() override;
  bool Create();

  void Navigate(const String& url) override;
  void ExecuteScript(const String& script) override;
  String Location() override;
  void GoBack() override {
    if (browser_) browser_->GoBack();
  }
  void GoForward() override {
    if (browser_) browser_->GoForward();
  }
  void Reload() override {
    if (browser_) browser_->Refresh();
  }
  void ShowAligned() override;
  void HideOffScreen() override;
  // Tests the window's own style bit. IsWindowVisible would also say no when a parent is hidden.
  bool Visible() override { return window_ && (::GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE); }
  bool CanFocus() override { return Visible() && ::IsWindowEnabled(window_); }
  void Focus() override;

  // From the site: a document finished, for the top-level browser only.
  void DocumentComplete(IDispatch* from, bool ok);

 private:
  void Place(const RECT& r);

  HWND parent_;
  BrowserEngineEvents& events_;
  std::optional<ComApartment> ole_;  // entered in Create and left last, on the window's thread
  HWND window_ = nullptr;
  ComPtr<TSite> site_;
  ComPtr<IOleObject> object_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

HRESULT TSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) {
  // For DocumentComplete with two arguments, rgvarg[1] is the browser and rgvarg[0] the address.
  // If the last entry is no object, from stays null.
  if (!owner_ || !params) return S_OK;
  // Arguments arrive last first: the sending browser is the last one.
  IDispatch* from = params->cArgs > 0 && params->rgvarg[params->cArgs - 1].vt == VT_DISPATCH
                        ? params->rgvarg[params->cArgs - 1].pdispVal
                        : nullptr;
  if (id == DISPID_DOCUMENTCOMPLETE) owner_->DocumentComplete(from, true);
  if (id == DISPID_NAVIGATEERROR) owner_->DocumentComplete(from, false);
  return S_OK;
}

// Builds window, site, browser and event connection in that order. After a failure the half-built
// object is just destroyed: the destructor checks which parts exist.
bool TWebBrowserControl::Create() {
  ole_.emplace(ComApartment::WithOle{});
  if (!ole_->Entered()) return false;
  // Created hidden and with no size; ShowAligned gives it both. WS_CLIPCHILDREN keeps the host
  // from painting over the browser.
  window_ = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                              parent_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!window_) return false;
  *site_.put() = new TSite(window_, this);  // the site's first reference
  if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                object_.put_void())))
    return false;
  // The site must be set before activation, because the browser asks it for the window to live in.
  if (FAILED(object_->SetClientSite(static_cast<IOleClientSite*>(site_.get())))) return false;
  RECT r{};
  ::GetClientRect(window_, &r);
  if (FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(site_.get()), 0,
                             window_, &r)))
    return false;
  if (FAILED(object_->QueryInterface(IID_IWebBrowser2, browser_.put_void()))) return false;
  // No script error dialogs.
  browser_->put_Silent(VARIANT_TRUE);
  ComPtr<IConnectionPointContainer> points;
  // Failing to connect the events does not fail Create: pages still show, but no completed
  // navigation is reported.
  if (SUCCEEDED(browser_->QueryInterface(IID_IConnectionPointContainer, points.put_void()))) {
    if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, point_.put())))
      point_->Advise(static_cast<IDispatch*>(site_.get()), &cookie_);
  }
  return true;
}

// The site forgets its owner first, since the calls below can still raise events while this object
// is being destroyed.
TWebBrowserControl::~TWebBrowserControl() {
  if (site_) site_->Forget();
  if (point_) {
    // Ends the event connection, which holds a reference to the site.
    if (cookie_) point_->Unadvise(cookie_);
    point_.reset();
  }
  if (browser_) browser_->Stop();
  browser_.reset();
  if (object_) {
    // Close deactivates the browser while its host window still exists; clearing the client site
    // then makes it let go of TSite.
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
  }
  object_.reset();
  site_.reset();
  if (window_) ::DestroyWindow(window_);
  // Last, because releasing the pointers above still needs the apartment.
  ole_.reset();
}

void TWebBrowserControl::Navigate(const String& url) {
  if (!browser_) return;
  Bstr address(url);
  VARIANT target;
  ::VariantInit(&target);
  // The variant borrows the string from address, which frees it. Clearing the variant as well
  // would free it twice.
  target.vt = VT_BSTR;
  target.bstrVal = address.get();
  VARIANT empty;
  ::VariantInit(&empty);
  // Returns before the page has loaded; the outcome arrives later as an event. The empty variants
  // stand for the optional flags, frame name, post data and headers.
  browser_->Navigate2(&target, &empty, &empty, &empty, &empty);
}

void TWebBrowserControl::ExecuteScript(const String& script) {
  if (!browser_) return;
  ComPtr<IDispatch> document;
  // There may be no document before the first page has loaded. The script is then dropped, not
  // kept for later.
  if (FAILED(browser_->get_Document(document.put())) || !document) return;
  ComPtr<IHTMLDocument2> html;
  if (SUCCEEDED(document->QueryInterface(IID_IHTMLDocument2, html.put_void()))) {
    ComPtr<IHTMLWindow2> window;
    if (SUCCEEDED(html->get_parentWindow(window.put())) && window) {
      Bstr code(script), language(u"JavaScript");
      VARIANT result;
      ::VariantInit(&result);
      window->execScript(code.get(), language.get(), &result);
      ::VariantClear(&result);
    }
  }
}

String TWebBrowserControl::Location() {
  if (!browser_) return {};
  BSTR url = nullptr;
  if (FAILED(browser_->get_LocationURL(&url)) || !url) return {};
  // Copied by its stored length before the string, which belongs to the caller, is freed.
  String s = FromW(url, ::SysStringLen(url));
  ::SysFreeString(url);
  return s;
}

void TWebBrowserControl::Place(const RECT& r) {
  ::MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  ComPtr<IOleInPlaceObject> inplace;
  if (object_ && SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, inplace.put_void()))) {
    // The browser's rectangle is relative to the host window, so it starts at 0,0: a host at 10,20
    // to 210,120 gives 0,0 to 200,100.
    RECT inside{0, 0, r.right - r.left, r.bottom - r.top};
    inplace->SetObjectRects(&inside, &inside);
  }
}

// Fills the parent's client area and comes to the front of its siblings without activating the
// window.
void TWebBrowserControl::ShowAligned() {
  RECT r{};
  ::GetClientRect(parent_, &r);
  Place(r);
  ::SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void TWebBrowserControl::HideOffScreen() {
  RECT r{};
  ::GetWindowRect(window_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ::ShowWindow(window_, SW_HIDE);
  // Moves the window past the parent's top left corner but keeps its size: 200 by 100 goes to
  // -201,-101 up to -1,-1. The page therefore needs no new layout.
  Place(RECT{-(w + 1), -(h + 1), -1, -1});
}

void TWebBrowserControl::Focus() {
  ComPtr<IOleWindow> ole;
  // The browser has a window of its own inside the host. The host is the fallback when the browser
  // cannot name it.
  HWND target = window_;
  if (browser_ && SUCCEEDED(browser_->QueryInterface(IID_IOleWindow, ole.put_void()))) {
    HWND w = nullptr;
    if (SUCCEEDED(ole->GetWindow(&w)) && w) target = w;
  }
  ::SetFocus(target);
}

void TWebBrowserControl::DocumentComplete(IDispatch* from, bool ok) {
  // Frames complete their own documents first; only the page itself counts.
  ComPtr<IUnknown> sender;
  ComPtr<IUnknown> self;
  // Stays true when the sender is missing or cannot be asked, so such an event counts as the
  // page's own.
  bool top = true;
  if (from && browser_ && SUCCEEDED(from->QueryInterface(IID_IUnknown, sender.put_void())) &&
      SUCCEEDED(browser_->QueryInterface(IID_IUnknown, self.put_void())))
    top = sender.get() == self.get();
  if (top) events_.OnNavigationCompleted(ok);
}

}  // namespace

bool HtmlEngineAvailable() {
  // Declared before the document so that the document is released while the apartment is still
  // entered.
  const ComApartment ole(ComApartment::WithOle{});
  ComPtr<IUnknown> document;
  return SUCCEEDED(::CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      document.put_void()));
}

std::unique_ptr<BrowserControl> CreateWebBrowserControl(HWND parent, BrowserEngineEvents& events) {
  if (!parent || !HtmlEngineAvailable()) return nullptr;
  auto control = std::make_unique<TWebBrowserControl>(parent, events);
  if (!control->Create()) return nullptr;
  return control;
}

}  // namespace qx
