// The keyword record and the list item classes.
#include "store/ExeWord.h"

#include "support/tools.h"

namespace qx {

// A keymod of -1 means no modifiers; cast unchanged it would have every bit set, so it is passed
// as 0.
String TExeWord::HotkeyText() const {
  return HotKeyToText(keymod < 0 ? 0u : static_cast<unsigned>(keymod), key);
}

// The fields are copied by hand: one added to TExeWord must be added here too, or copies,
// including those from TMyFuzzyItem::Clone, lose it.
void TExeWord::Clone(const TExeWord& other) {
  if (&other == this) return;
  keywords = other.keywords;
  command = other.command;
  path = other.path;
  parameters = other.parameters;
  open = other.open;
  comment = other.comment;
  runas = other.runas;
  addtohistory = other.addtohistory;
  key = other.key;
  keymod = other.keymod;
  group = other.group;
  iconpath = other.iconpath;
  iconidx = other.iconidx;
  onlyone = other.onlyone;
  permissionlevel = other.permissionlevel;
  disabled = other.disabled;
}

// "Calc,Sums" gives "calc"; without a comma the whole text is returned, and a leading comma gives
// an empty name.
String TExeWord::DefaultKeyword() const {
  String lower = LowerCase(keywords);
  const size_t comma = lower.find(u',');
  if (comma != String::npos) lower.resize(comma);
  return lower;
}

// Compares the whole field, case included, so "new...,calc" no longer counts as the default.
bool TExeWord::IsDefault() const { return keywords == kNewKeywordName; }

std::unique_ptr<TMyShellItem> TMyShellItem::Clone() const {
  return std::make_unique<TMyShellItem>(*this);
}

std::unique_ptr<TMyWindowItem> TMyWindowItem::Clone() const {
  return std::make_unique<TMyWindowItem>(*this);
}

std::unique_ptr<TMySimpleItem> TMySimpleItem::Clone() const {
  return std::make_unique<TMySimpleItem>(*this);
}

std::unique_ptr<TMyClipItem> TMyClipItem::Clone() const {
  return std::make_unique<TMyClipItem>(*this);
}

// obj has a single owner, so the item cannot use its copy constructor as the others do; the object
// is copied by its kind instead.
std::unique_ptr<TMyFuzzyItem> TMyFuzzyItem::Clone() const {
  auto copy = std::make_unique<TMyFuzzyItem>();
  copy->name = name;
  // With a null obj every cast below yields null, and the copy has no object either.
  const TListObject* o = obj.get();
  if (auto* shell = dynamic_cast<const TMyShellItem*>(o)) {
    copy->obj = shell->Clone();
  } else if (auto* window = dynamic_cast<const TMyWindowItem*>(o)) {
    copy->obj = window->Clone();
  } else if (auto* clip = dynamic_cast<const TMyClipItem*>(o)) {
    copy->obj = clip->Clone();
  } else if (auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(o)) {
    copy->obj = fuzzy->Clone();
  } else if (auto* word = dynamic_cast<const TExeWord*>(o)) {
    // TExeWord::Clone fills an existing record, so a blank one is made first.
    auto w = std::make_unique<TExeWord>();
    w->Clone(*word);
    copy->obj = std::move(w);
  }
  return copy;
}

}  // namespace qx
