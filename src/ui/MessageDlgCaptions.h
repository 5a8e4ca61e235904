// A modal message box whose buttons carry the captions the caller gives
// (any number, in order), answering which one was pressed.
#pragma once

#include <windows.h>

#include "support/Text.h"

namespace qx {

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

inline constexpr wchar_t kMessageFormClass[] = L"TMessageForm";

// Shows text under caption with the type's icon and one button per caption
// ("&" marks a button's key). Answers the index of the pressed button; Esc
// and closing the window answer cancelButton. Enter presses the focused
// button, which is defaultButton at first. -1 when no window could be made.
// stayOnTop keeps the box above other programs' windows.
int MessageDlgCaptions(HWND owner, const String& caption, const String& text, TMsgDlgType type,
                       const StringList& buttons, int defaultButton, int cancelButton, bool stayOnTop = false);

}  // namespace qx
