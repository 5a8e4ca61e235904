/*
 * Runs the suggestion popup for the input line and the command window's editor. Start waits on a
 * pool thread and then posts OpenPopup through the application; from there the control is read,
 * the logic builds a view, and the popup is shown or updated with it. The popup's events go to the
 * logic together with the selected suggestion and the current text. The logic acts through the
 * port methods at the end, which hand over to the host to change the line, fill the editor or run
 * a command.
 */
#include "launcher/win/InputAssist_win.h"

#include <algorithm>

#include "cmdwindow/win/CmdForm.h"
#include "engine/Execute.h"
#include "launcher/win/LauncherInput_win.h"
#include "store/Incognito.h"
#include "store/Setup.h"
#include "support/tools.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// Slept on the pool thread, so the main thread goes on handling messages meanwhile.
constexpr DWORD kAssistDelayMs = 25;

// Read afresh at each call, so a changed setting counts from the next popup or selection.
TAssistSettings AssistSettings() {
  TAssistSettings s;
  s.inputassistsorting = Settings.inputassistsorting;
  s.inputassistcycle = Settings.inputassistcycle;
  s.inputassistenter = Settings.inputassistenter;
  s.inputassistarrow = Settings.inputassistarrow;
  s.incognito = IsIncognitoFor(incognito::kInputAssist);
  return s;
}

String ControlText(HWND control) {
  const int n = ::GetWindowTextLengthW(control);
  // One character more than the length, for the null that GetWindowTextW writes. Its return value,
  // which leaves the null out, sets the length of the result.
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(control, buf.data(), n + 1);
  return FromW(buf.data(), static_cast<size_t>(std::max(got, 0)));
}

bool IsRichEdit(HWND control) {
  wchar_t cls[64] = {};
  ::GetClassNameW(control, cls, 64);
  // Only the first eight characters are compared, without regard to case, so class names with a
  // suffix such as RichEdit20W and RICHEDIT50W match too.
  return ::_wcsnicmp(cls, L"RICHEDIT", 8) == 0;
}

// A rich edit counts a line break as one position; the text has two characters.
int TextPosition(const String& text, int controlPos, bool rich) {
  if (!rich) return controlPos;
  int pos = 0;
  // Here seen counts control positions and pos text positions. With "ab", a line break and "cd",
  // control position 3 passes a, b and the break and gives 4, the index of c. A position past the
  // end gives the text's length.
  for (size_t i = 0, seen = 0; i < text.size() && static_cast<int>(seen) < controlPos; ++i, ++pos, ++seen) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      ++i;
      ++pos;
    }
  }
  return pos;
}

// Handed to the pool thread as a raw pointer; DelayedStart takes ownership at once, so it is freed
// on each way out of the callback.
struct TDelayedStart {
  std::weak_ptr<TWinInputAssist*> target;
  AssistTarget control;
  bool infoShown = false;
};

// Runs on a pool thread: waits, then hands the opening to the main thread.
void CALLBACK DelayedStart(PTP_CALLBACK_INSTANCE, void* context) {
  std::unique_ptr<TDelayedStart> start(static_cast<TDelayedStart*>(context));
  ::Sleep(kAssistDelayMs);
  Application().Post([weak = start->target, control = start->control, info = start->infoShown] {
    // A successful lock keeps only the small shared pointer cell alive, not the assist itself, so
    // the test belongs in the posted call and not on the pool thread.
    if (auto self = weak.lock()) (*self)->OpenPopup(control, info);
  });
}

// The launcher's side: its input line, the engine and the command window's editor.
class TLauncherAssistHost final : public AssistHostPort {
 public:
  TLauncherAssistHost(TLauncherInput& input, TRunLine run) : input_(input), run_(std::move(run)) {}

  HWND LineHandle() override { return input_.LineHandle(); }
  bool IdleInfoShown() override { return input_.Matching().IsIdleInfoShown(); }
  void SetNewWord(const String& text) override {
    input_.Edit().FocusLine();
    input_.SetNewWord(text, false, false);
    input_.Edit().SetSel(static_cast<int>(text.size()), 0);
  }
  void Execute(const String& line, bool elevated, bool addToHistory) override {
    DoExecuteArgs args;
    args.mycmdline = line;
    args.forcerunas = elevated;
    args.iskeydown = true;
    // The sense is reversed: addToHistory true gives forcenohist false.
    args.forcenohist = !addToHistory;
    run_(args);
  }
  HWND EditorHandle() override {
    // The editor counts as present only while its panel is visible. With null from here,
    // SetEditorText and SubmitEditor do nothing, whereas EditorText asks only for the window's
    // handle.
    if (!CmdForm || !CmdForm->HandleAllocated() || !CmdForm->EditorPanelVisible()) return nullptr;
    return CmdForm->EditorHandle();
  }
  String EditorText() override { return CmdForm && CmdForm->HandleAllocated() ? CmdForm->MultiText() : String(); }
  void SetEditorText(const String& text) override {
    HWND editor = EditorHandle();
    if (!editor) return;
    ::SetFocus(editor);
    CmdForm->SetMultiText(text, -2);
  }
  void SubmitEditor() override {
    if (EditorHandle()) CmdForm->EditSubmitButtonClick();
  }

 private:
  TLauncherInput& input_;
  TRunLine run_;
};

}  // namespace

// The logic receives this object as its port, so its requests come back to the port methods below.
TWinInputAssist::TWinInputAssist(std::unique_ptr<AssistHostPort> host, const TKeywordList& keywords,
                                 const TShellItemList& history)
    : host_(std::move(host)), logic_(keywords, history, *this), alive_(std::make_shared<TWinInputAssist*>(this)) {}

// Once the strong reference is gone, openings still waiting or queued fail to lock and do nothing.
TWinInputAssist::~TWinInputAssist() { alive_.reset(); }

void TWinInputAssist::Start(AssistTarget target, bool infoShown) {
  auto* start = new TDelayedStart{alive_, target, infoShown};
  // If the pool accepts the work, DelayedStart owns the data. If it refuses, the data is freed
  // here and the popup opens without the delay, though still through a posted call.
  if (!::TrySubmitThreadpoolCallback(&DelayedStart, start, nullptr)) {
    delete start;
    Application().Post([weak = std::weak_ptr<TWinInputAssist*>(alive_), target, infoShown] {
      if (auto self = weak.lock()) (*self)->OpenPopup(target, infoShown);
    });
  }
}

bool TWinInputAssist::OpenPopup(AssistTarget target, bool infoShown) {
  // The state seen at Start is remembered because the line may no longer report it after the wait.
  // ReadControl accepts either sign, and SetLineText clears this one.
  openedOnInfo_ = infoShown && target == AssistTarget::InputLine;
  return BuildInputAssistPopup(target, false);
}

HWND TWinInputAssist::ControlOf(AssistTarget target) {
  return target == AssistTarget::Editor ? host_->EditorHandle() : host_->LineHandle();
}

TAssistInput TWinInputAssist::ReadControl(AssistTarget target) {
  TAssistInput in;
  in.target = target;
  HWND control = ControlOf(target);
  if (!control) return in;
  const bool rich = IsRichEdit(control);
  in.text = target == AssistTarget::Editor ? host_->EditorText() : ControlText(control);
  // Both ends are fetched through pointers because the message's return value has room for only 16
  // bits of each.
  DWORD start = 0, end = 0;
  ::SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  in.caret = TextPosition(in.text, static_cast<int>(start), rich);
  // Each end is converted before subtracting, since a line break inside the selection is one
  // position in a rich edit but two characters in the text.
  in.selLength = TextPosition(in.text, static_cast<int>(end), rich) - in.caret;
  in.infoShown = target == AssistTarget::InputLine && (openedOnInfo_ || host_->IdleInfoShown());
  return in;
}

bool TWinInputAssist::BuildInputAssistPopup(AssistTarget target, bool isUpdate) {
  HWND control = ControlOf(target);
  // The launcher may have gone away during the wait.
  if (!control || !::IsWindowVisible(control)) return false;
  TAssistView view;
  if (!logic_.BuildInputAssistPopup(ReadControl(target), isUpdate, AssistSettings(), view)) return false;
  // An update refills the existing popup in place; without one it goes on and opens a new popup
  // like a first call.
  if (isUpdate && popup_ && popup_->HandleAllocated()) {
    popup_->UpdateItems(view.items, view.context, view.extra);
    return true;
  }
  RECT r{};
  ::GetWindowRect(control, &r);
  // In the editor the popup starts 25 scaled pixels below the control's top edge, for the input
  // line right at its bottom edge.
  const int y = target == AssistTarget::Editor ? r.top + ScaleDpi(25) : r.bottom;
  ShowAssistPopup(control, view, y);
  return popup_ && popup_->HandleAllocated();
}

void TWinInputAssist::ShowAssistPopup(HWND control, const TAssistView& view, int y) {
  if (popup_) {
    popup_->HidePopup();
    // A depth above zero means that a popup event is being handled; the old popup then moves to
    // retired_ instead of being destroyed by the assignment below.
    if (eventDepth_ > 0) retired_.push_back(std::move(popup_));
  }
  // The popup is owned by the top-level window around the control, not by the control.
  HWND owner = ::GetAncestor(control, GA_ROOT);
  popup_ = std::make_unique<TAutocompletePopup>(owner);
  if (!popup_->HandleAllocated()) return;
  const auto shade = static_cast<COLORREF>(
      ContrastShade(ResolveColor(static_cast<uint32_t>(Settings.textbackcolor)), 23));
  popup_->SetBackgroundColor(shade);
  popup_->SetBorderColor(shade);
  popup_->SetFontColor(static_cast<COLORREF>(ResolveColor(static_cast<uint32_t>(Settings.textcolor))));
  popup_->SetFontSize(Settings.assistfontsize);
  popup_->OnSelect = [this](TAutocompletePopup&) { SpaceSelect(); };
  popup_->OnSoftSelect = [this](TAutocompletePopup&) { SoftSelect(); };
  popup_->OnUpdate = [this](TAutocompletePopup&) { SpaceUpdate(); };
  popup_->ShowAt(control, view.items, y, view.context, view.extra);
}

void TWinInputAssist::HideAssistPopup() {
  if (popup_) popup_->HidePopup();
}

// Empty when there is no popup or no row is selected, which the list box reports as a negative
// index.
String TWinInputAssist::SelectedSuggestion() const {
  if (!popup_) return {};
  const int index = popup_->ListBox().ItemIndex();
  return index >= 0 ? popup_->ListBox().Item(index) : String();
}

// Each event may run a line, and a line may pump messages: the popup that
// raised it must outlive the event even when a fresh opening replaces it.
void TWinInputAssist::SpaceSelect() {
  ++eventDepth_;
  logic_.SpaceSelect(SelectedSuggestion(), ReadControl(AssistTarget::InputLine), host_->EditorText(),
                     AssistSettings());
  if (--eventDepth_ == 0) retired_.clear();
}

void TWinInputAssist::SoftSelect() {
  ++eventDepth_;
  logic_.SoftSelect(SelectedSuggestion(), ReadControl(AssistTarget::InputLine), host_->EditorText(),
                    AssistSettings());
  if (--eventDepth_ == 0) retired_.clear();
}

void TWinInputAssist::SpaceUpdate() {
  ++eventDepth_;
  // The update flag lets a popup that still has its window take the new items instead of being
  // replaced.
  BuildInputAssistPopup(logic_.AssistControl, true);
  if (--eventDepth_ == 0) retired_.clear();
}

// --- InputAssistPort ------------------------------------------------------------------

bool TWinInputAssist::FolderExists(const String& path) {
  const DWORD a = ::GetFileAttributesW(W(path));
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the folder test, so a missing path
  // must be ruled out first.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder does not count as a file, and for a missing path both tests are false.
bool TWinInputAssist::FileExists(const String& path) {
  const DWORD a = ::GetFileAttributesW(W(path));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool TWinInputAssist::ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

void TWinInputAssist::SetLineText(const String& text) {
  openedOnInfo_ = false;  // the line holds the user's text from now on
  host_->SetNewWord(text);
}

void TWinInputAssist::SetEditorText(const String& text) { host_->SetEditorText(text); }

void TWinInputAssist::ExecuteLine(const String& line, bool elevated, bool addToHistory) {
  host_->Execute(line, elevated, addToHistory);
}

void TWinInputAssist::SubmitEditor() { host_->SubmitEditor(); }

// The assist owns the host, but the host keeps only a reference to input, which must therefore
// outlive the returned object.
std::unique_ptr<TWinInputAssist> CreateLauncherInputAssist(TLauncherInput& input, TRunLine run) {
  return std::make_unique<TWinInputAssist>(std::make_unique<TLauncherAssistHost>(input, std::move(run)), KeywordList,
                                           HistoryList);
}

}  // namespace qx
