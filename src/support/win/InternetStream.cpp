/*
 * Fetches a URL through WinINet in one blocking pass: a session and a request are opened, the
 * status is checked, and the body is gathered in memory before any of it reaches the caller. The
 * text and file variants both build on DownloadToStream with INTERNET_FLAG_RELOAD and differ in
 * what they do with the finished bytes.
 */
#include "support/win/InternetStream.h"

#include <wininet.h>

#include "support/Messages.h"
#include "support/InternetText.h"
#include "support/TextFile.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// Closes the handle on each return path. In DownloadToStream the request is declared after the
// session, so it is closed first.
struct InternetHandle {
  HINTERNET h = nullptr;
  explicit InternetHandle(HINTERNET handle) : h(handle) {}
  ~InternetHandle() {
    if (h) InternetCloseHandle(h);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
};

// Without a limit an unresponsive server would hold a download (and whoever
// waits for it) for the system's minutes-long default.
constexpr DWORD kTimeoutMs = 30000;

// Must run before the request is opened, because a request takes its timeouts from the session at
// that moment.
void SetTimeouts(HINTERNET session) {
  DWORD t = kTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT})
    InternetSetOptionW(session, option, &t, sizeof(t));
}

// An HTTP response's status; 0 for other protocols, which have none.
unsigned StatusOf(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return 0;
  return status;
}

}  // namespace

bool IsInternetConnected() {
  DWORD state = 0;
  return InternetGetConnectedState(&state, 0) != FALSE;
}

bool DownloadToStream(std::string& stream, const String& url, DWORD flags) {
  const String agent = kApplicationTitle;
  InternetHandle session(InternetOpenW(W(agent), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session.h) return false;
  SetTimeouts(session.h);
  InternetHandle request(InternetOpenUrlW(session.h, W(url), nullptr, 0, flags, 0));
  if (!request.h) return false;
  const unsigned status = StatusOf(request.h);
  // A status of 0 passes, so a URL without HTTP statuses is judged by its reads alone.
  if (status != 0 && !IsDownloadStatusOk(status)) return false;

  std::string body;
  std::string block(32768, '\0');
  for (;;) {
    DWORD read = 0;
    // A successful read of zero bytes is the end of the body. A failed read drops the blocks
    // gathered so far, so a broken transfer does not pass for a short document.
    if (!InternetReadFile(request.h, block.data(), static_cast<DWORD>(block.size()), &read)) return false;
    if (read == 0) break;
    body.append(block.data(), read);
  }
  stream = std::move(body);
  return true;
}

std::optional<String> TryDownloadText(const String& url) {
  std::string bytes;
  if (!DownloadToStream(bytes, url, INTERNET_FLAG_RELOAD)) return std::nullopt;
  return DecodeDownloadedText(bytes);
}


bool DownloadToFile(const String& fileName, const String& url) {
  std::string bytes;
  if (!DownloadToStream(bytes, url, INTERNET_FLAG_RELOAD)) return false;
  return WriteFileAtomic(fileName, bytes);
}

}  // namespace qx
