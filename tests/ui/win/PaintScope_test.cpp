#include <gtest/gtest.h>

#include "ui/PaintScope.h"

namespace qx {
namespace {

TEST(PaintScope, PaintsTheInvalidPartAndValidatesItWhenTheScopeEnds) {
  // Nothing pumps this window's messages: its update region is what the test makes it.
  HWND w = ::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(w);
  ::ValidateRect(w, nullptr);
  const RECT part{10, 20, 30, 40};
  ::InvalidateRect(w, &part, FALSE);
  ASSERT_TRUE(::GetUpdateRect(w, nullptr, FALSE));
  {
    const PaintScope paint(w);
    EXPECT_NE(paint.Dc(), nullptr);
    EXPECT_TRUE(::EqualRect(&paint.Area(), &part));
  }
  EXPECT_FALSE(::GetUpdateRect(w, nullptr, FALSE));
  ::DestroyWindow(w);
}

}  // namespace
}  // namespace qx
