// The title-and-icon lookup of the result rows on this system: files,
// folders, programs on the search path, keywords, tags and shell items.
#pragma once

#include "cmdwindow/win/CmdForm.h"
#include "skin/Icons.h"

namespace qx {

class TRowIconLookup final : public IconLookupPort {
 public:
  // window tells whether the launcher is closing; titles gives the rows' texts it computes.
  TRowIconLookup(CmdLauncherWindowHost& window, CmdRowTitleHost& titles) : window_(window), titles_(titles) {}

  // The lookup context for one row under the program's settings and skin.
  TIconLookupContext Context();
  // Shell items get the image index of the size the next lookup asks for.
  void SetLargeIcons(bool large) { large_ = large; }

  bool FileExists(const String& path) override;
  bool DirectoryExists(const String& path) override;
  String SearchExePath(const String& name) override;
  String GetAppPath(const String& name) override;
  String ExpandEnvVars(const String& text) override;
  String ExpandPathVariables(const String& text) override;
  String BuildCommandLine(const String& command, const String& text) override;
  const TExeWord* FindKeyword(const String& name, bool enabledOnly) override;
  bool IsTag(const String& text) override;
  void LoadShellItemIcons(TMyShellItem& item) override;
  String MinusCommandHint(const String& text) override { return titles_.MinusCommandHint(text); }
  bool Calculate(const String& text, String& result) override { return titles_.Calculate(text, result); }
  bool IsCalcInput(const String& text) override;

 private:
  CmdLauncherWindowHost& window_;
  CmdRowTitleHost& titles_;
  bool large_ = false;
};

}  // namespace qx
