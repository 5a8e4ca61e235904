#include "engine/win/InfoVariables_win.h"
#include "support/win/tools_win.h"

#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <mutex>
#include <thread>

#include "ui/Application.h"
#include "ui/DetachedThread.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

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
  StringList addresses;  // written by the lookup thread, read by the main thread; under lock
  UniqueKernelHandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

}  // namespace

StringList TWinInfoSystem::LocalAddresses() {
  auto lookup = std::make_shared<AddressLookup>();
  UniqueKernelHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!lookup->done || !stop) return {};
  // The resolver cannot be interrupted: it runs on a thread of its own, and
  // the windows keep answering while its answer is awaited.
  if (!StartDetachedThread([lookup] {
        StringList found = LookUpLocalAddresses();
        std::lock_guard<std::mutex> hold(lookup->lock);
        lookup->addresses = std::move(found);
        ::SetEvent(lookup->done.get());
      }))
    return {};
  bool answered = false;
  HANDLE waitFor[2] = {lookup->done.get(), stop.get()};
  Application().RunWhileAnswering(
      [&] { answered = ::WaitForMultipleObjects(2, waitFor, FALSE, kAddressLookupLimitMs) == WAIT_OBJECT_0; },
      [&] { ::SetEvent(stop.get()); });
  if (!answered) return {kAddressLookupTimedOut};
  std::lock_guard<std::mutex> hold(lookup->lock);
  return lookup->addresses;
}

TDateTime TWinInfoSystem::Now() { return LocalNow(); }

uint64_t TWinInfoSystem::TickMs() { return ::GetTickCount64(); }

}  // namespace qx
