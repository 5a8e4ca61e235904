// The system's web-browser control as a page engine: an OLE container that
// hosts it on a panel, navigates, runs scripts and reports completed documents.
#pragma once

#include <windows.h>

#include <memory>

#include "cmdwindow/BrowserHost.h"

namespace qx {

// The system's HTML engine can be created (it is absent on some systems, and
// switched off under Wine in the tests): without it the control shows nothing.
bool HtmlEngineAvailable();

// A control on parent; nullptr when the system cannot make one.
std::unique_ptr<BrowserControl> CreateWebBrowserControl(HWND parent, BrowserEngineEvents& events);

}  // namespace qx
