// What each page of the settings dialog holds: one row per control, in page
// order and top to bottom within a page. The window code creates and lays out
// the controls from it; which setting a control shows is bound elsewhere.
#pragma once

#include <vector>

#include "support/Text.h"

namespace qx {

enum class TSetupControlKind {
  Group,           // a group box; other rows name it as their group
  Panel,
  Image,
  Label,
  LinkLabel,       // a label shown as a link that reacts to a click
  CheckBox,
  Edit,
  NumberEdit,      // digits only, up to maxLength characters
  ComboList,       // drop-down list: the item index is the value
  ComboEdit,       // drop-down with its own text
  CheckList,       // check-list box
  OrderCheckList,  // check-list box whose items its "Up" and "Down" buttons reorder
  ListBox,
  ListView,        // report view; items are the column captions
  Memo,
  TrackBar,
  ColorButton,     // keeps its colour as its font colour
  FontButton,      // opens the font picker that names it as buddy
  FontDialog,      // a font picker, not a window: holds the font and its size range
  Button,
};

struct TSetupControlSpec {
  const char16_t* page;    // a page name of kSetupOuterPages or kSetupSettingsPages
  const char16_t* name;
  TSetupControlKind kind;
  // The text of a check box or button; for an edit, combo, list or track bar
  // the label beside it. Empty where the text is set at run time.
  String caption;
  StringList items;        // option lists in item order; a list view's columns
  String hint;
  const char16_t* group = u"";  // name of the group box row it sits in
  const char16_t* buddy = u"";  // the control it is placed beside (or opened by)
  int maxLength = 0;       // edits: most characters, 0 no limit
  int minValue = 0;        // track bars: range; font pickers: font sizes (0: no lower limit)
  int maxValue = 0;
  int tick = 0;            // track bars: tick spacing
  std::vector<int> columnWidths;  // list views, one per column; 0 fills the rest
  bool readOnly = false;
  // A caption, an item text or a name of this row is our own wording: the
  // product texts do not give one.
  bool derived = false;
  // Sits at the top of whichever settings page is shown: the banner and the
  // Help, Wizard and Defaults buttons move with the page change.
  bool pageHeader = false;
};

// The whole table: pages in tab order ("Keywords", the pages under "Settings",
// "About"), controls in each page from top to bottom.
const std::vector<TSetupControlSpec>& SetupLayout();

}  // namespace qx
