// The system's dialogs that choose a file to open or a name to save under.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <optional>

#include "support/Text.h"

namespace qx {

struct TFileDialog {
  HWND owner = nullptr;
  bool save = false;
  // Pairs of a description and its patterns, each part ended by "|":
  // "Text files (*.txt)|*.txt|All files (*.*)|*.*".
  String filter;
  String title;       // empty: the system's own
  String folder;      // where it opens; empty: the system's choice
  String fileName;    // the name it offers
  String defaultExt;  // added to a name typed without one ("txt", no dot)
  // OFN_ flags besides OFN_EXPLORER. The open dialog moves the working
  // folder whatever they say; a caller that relies on it puts it back.
  int flags = 0;
};

// The chosen path; nullopt when the user cancelled.
std::optional<String> ShowFileDialog(const TFileDialog& dialog);

}  // namespace qx
