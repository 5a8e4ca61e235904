/*
 * Connects an already built settings form to the folder model in folders_, looking up its controls
 * by name. The edit, add and delete handlers change the model and then call ShowRows, which
 * refills the view from it. Editing runs through TDialogPort back to EditRow, which shows the
 * dialog. A timer on the form keeps the item counter current. Handlers and timer capture this
 * page, so it must exist whenever they run.
 */
#include "settings/win/IndexingPage_win.h"

#include "settings/win/IndexItemForm.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/ListView.h"

namespace qx {

namespace {

constexpr UINT_PTR kCounterTimer = 0x6122;
constexpr UINT kCounterMs = 1000;

struct TDialogPort final : IndexItemDialogPort {
  std::function<bool(TScanRow&)> edit;
  bool EditScanRow(TScanRow& row) override { return edit(row); }
};

}  // namespace

TIndexingPage::TIndexingPage(TSetupForm& form, SettingsControlsPort& controls, SettingsBridgeHost& bridge,
                             IndexingPageHost& host)
    : form_(form), controls_(controls), bridge_(bridge), host_(host), folders_(ScanItemList) {}

TIndexingPage::~TIndexingPage() {
  // The timer callback holds this page, so it has to stop before the page goes. Without a window
  // there is no timer left to stop.
  if (form_.HandleAllocated()) form_.StopTimer(kCounterTimer);
}

void TIndexingPage::Open() {
  folders_.ScanPopulateListView();
  ShowRows();

  if (auto* view = form_.ControlAs<TListView>(u"ScanListView")) {
    view->OnDblClick = [this](int row) {
      // ListDoubleClick takes no row, so the model is told the clicked one first.
      folders_.ListMouseDown(row);
      TDialogPort p;
      p.edit = [this](TScanRow& r) { return EditRow(r); };
      folders_.ListDoubleClick(p);
      ShowRows();
    };
  }
  if (auto* add = form_.ControlAs<TButton>(u"Button16")) {
    add->OnClick = [this] {
      TDialogPort p;
      p.edit = [this](TScanRow& r) { return EditRow(r); };
      folders_.AddClick(p);
      ShowRows();
    };
  }
  if (auto* del = form_.ControlAs<TButton>(u"Button17")) {
    del->OnClick = [this] {
      const auto* view = form_.ControlAs<TListView>(u"ScanListView");
      const std::vector<int> selected = view ? view->SelectedRows() : std::vector<int>{};
      // With several rows selected the first one is passed; -1 stands for no selection.
      folders_.DeleteClick(selected.empty() ? -1 : selected.front());
      ShowRows();
    };
  }
  if (auto* now = form_.ControlAs<TButton>(u"ScanButton")) {
    now->OnClick = [this] {
      if (TControl* label = form_.Control(u"IndexLabel")) label->SetText(kIndexingNowText);
      auto checked = [this](const char16_t* name) {
        const auto* box = form_.ControlAs<TCheckBox>(name);
        return box && box->Checked();
      };
      ApplyIndexNowBoxes(Settings, {checked(u"IndexUWPAppsBox"), checked(u"ScanBox"), checked(u"ScanCacheFileBox"),
                                    checked(u"CacheProgramsBox")});
      host_.StartIndexRefresh(true);
    };
  }
  if (auto* box = form_.ControlAs<TCheckBox>(u"ScanBox")) {
    // The handler already on the box is kept and runs first; plain assignment would drop it.
    auto previous = box->OnClick;
    box->OnClick = [this, box, previous] {
      if (previous) previous();
      ScanBoxClicked(Settings, box->Checked(), controls_, bridge_);
    };
  }
  if (auto* label = form_.ControlAs<TLabel>(u"IndexLabel")) {
    label->OnClick = [this] {
      // The viewer is given IndexList itself, so it does not open while the worker runs.
      if (host_.IndexWorkerRunning()) return;
      TIndexItemForm viewer(TIndexItemFormDeps{});
      viewer.ShowIndexViewer(form_.Handle(), IndexList.get());
    };
  }
  // Called once by hand, or the label would wait 1000 ms for the first tick.
  UpdateCounter();
  form_.StartTimer(kCounterTimer, kCounterMs, [this] { UpdateCounter(); });
}

void TIndexingPage::ShowRows() {
  auto* view = form_.ControlAs<TListView>(u"ScanListView");
  if (!view) return;
  view->Clear();
  for (const TScanRow& row : folders_.Rows()) {
    const int i = view->AddItem(row.path);
    view->SetSubItem(i, 1, row.extensions);
    view->SetSubItem(i, 2, row.level);
  }
}

bool TIndexingPage::EditRow(TScanRow& row) {
  TIndexItemFormDeps deps;
  IndexingPageHost* host = &host_;
  deps.testScan = [host](const TScanRow& r) { return host->TestScanJob(r); };
  TIndexItemForm dialog(std::move(deps));
  return dialog.Execute(form_.Handle(), row);
}

void TIndexingPage::UpdateCounter() {
  if (TControl* label = form_.Control(u"IndexLabel"))
    label->SetText(IndexCounterText(host_.IndexWorkerRunning(), IndexList.get()));
}

}  // namespace qx
