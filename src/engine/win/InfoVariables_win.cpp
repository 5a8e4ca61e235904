#include "engine/win/InfoVariables_win.h"

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <mutex>
#include <thread>

#include "ui/Application.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

namespace {

String LocaleText(LCTYPE type, const String& fallback) {
  wchar_t buf[128] = {};
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 128);
  return n > 1 ? FromW(buf, static_cast<size_t>(n - 1)) : fallback;
}

// The system's picture letters (d M y H h m s tt) as our format letters.
String FromSystemPicture(const String& picture) {
  String out;
  for (size_t i = 0; i < picture.size();) {
    const char16_t c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    switch (c) {
      case u'\'': {
        const size_t end = picture.find(u'\'', i + 1);
        const size_t stop = end == String::npos ? picture.size() : end;
        out += u'"' + picture.substr(i + 1, stop - i - 1) + u'"';
        i = stop == picture.size() ? stop : stop + 1;
        continue;
      }
      case u'M': out.append(run, u'm'); break;
      case u'm': out.append(run, u'n'); break;
      case u'H': case u'h': out.append(run, u'h'); break;
      case u't': out += u"ampm"; break;
      case u'g': break;  // era
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

}  // namespace

TMemoryStatus TWinInfoSystem::MemoryStatus() {
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof(m);
  if (!::GlobalMemoryStatusEx(&m)) return {};
  return {static_cast<uint32_t>(m.dwMemoryLoad), m.ullTotalPhys, m.ullAvailPhys};
}

namespace {

// The host lookup; it may take as long as the system's resolver takes.
StringList LookUpLocalAddresses() {
  StringList out;
  WSADATA data;
  if (::WSAStartup(MAKEWORD(1, 1), &data) != 0) return out;
  char name[256] = {};
  if (::gethostname(name, sizeof(name)) == 0) {
    if (hostent* host = ::gethostbyname(name); host && host->h_addrtype == AF_INET) {
      for (char** a = host->h_addr_list; a && *a; ++a) {
        in_addr addr;
        memcpy(&addr, *a, sizeof(addr));
        if (const char* text = ::inet_ntoa(addr)) out.push_back(FromUtf8(text));
      }
    }
  }
  ::WSACleanup();
  return out;
}

// One lookup, shared with its thread so that a lookup still running after
// the wait is given up has a place to finish.
struct AddressLookup {
  std::mutex lock;
  StringList addresses;
  UniqueKernelHandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

}  // namespace

StringList TWinInfoSystem::LocalAddresses() {
  auto lookup = std::make_shared<AddressLookup>();
  UniqueKernelHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!lookup->done || !stop) return {};
  // The resolver cannot be interrupted: it runs on a thread of its own, and
  // the windows keep answering while its answer is awaited.
  std::thread([lookup] {
    StringList found = LookUpLocalAddresses();
    std::lock_guard<std::mutex> hold(lookup->lock);
    lookup->addresses = std::move(found);
    ::SetEvent(lookup->done.get());
  }).detach();
  bool answered = false;
  HANDLE waitFor[2] = {lookup->done.get(), stop.get()};
  Application().RunWhileAnswering(
      [&] { answered = ::WaitForMultipleObjects(2, waitFor, FALSE, kAddressLookupLimitMs) == WAIT_OBJECT_0; },
      [&] { ::SetEvent(stop.get()); });
  if (!answered) return {kAddressLookupTimedOut};
  std::lock_guard<std::mutex> hold(lookup->lock);
  return lookup->addresses;
}

TDateTime TWinInfoSystem::Now() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  return EncodeDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond) + t.wMilliseconds / 86400000.0;
}

uint64_t TWinInfoSystem::TickMs() { return ::GetTickCount64(); }

TDateNames LocaleDateNamesFromSystem() {
  TDateNames n;
  for (int i = 0; i < 12; ++i) {
    const auto k = static_cast<size_t>(i);
    n.ShortMonthNames[k] = LocaleText(static_cast<LCTYPE>(LOCALE_SABBREVMONTHNAME1 + i), n.ShortMonthNames[k]);
    n.LongMonthNames[k] = LocaleText(static_cast<LCTYPE>(LOCALE_SMONTHNAME1 + i), n.LongMonthNames[k]);
  }
  // The system counts Monday first; ours begin on Sunday.
  for (int i = 0; i < 7; ++i) {
    const auto k = static_cast<size_t>((i + 1) % 7);
    n.ShortDayNames[k] = LocaleText(static_cast<LCTYPE>(LOCALE_SABBREVDAYNAME1 + i), n.ShortDayNames[k]);
    n.LongDayNames[k] = LocaleText(static_cast<LCTYPE>(LOCALE_SDAYNAME1 + i), n.LongDayNames[k]);
  }
  n.ShortDateFormat = FromSystemPicture(LocaleText(LOCALE_SSHORTDATE, u"dd/MM/yyyy"));
  n.LongDateFormat = FromSystemPicture(LocaleText(LOCALE_SLONGDATE, u"dddd, d MMMM yyyy"));
  n.LongTimeFormat = FromSystemPicture(LocaleText(LOCALE_STIMEFORMAT, u"HH:mm:ss"));
  n.ShortTimeFormat = FromSystemPicture(LocaleText(0x00000079 /* LOCALE_SSHORTTIME */, u"HH:mm"));
  const String dateSep = LocaleText(LOCALE_SDATE, u"/");
  const String timeSep = LocaleText(LOCALE_STIME, u":");
  n.DateSeparator = dateSep.empty() ? u'/' : dateSep[0];
  n.TimeSeparator = timeSep.empty() ? u':' : timeSep[0];
  n.TimeAMString = LocaleText(LOCALE_S1159, u"AM");
  n.TimePMString = LocaleText(LOCALE_S2359, u"PM");
  return n;
}

}  // namespace qx
