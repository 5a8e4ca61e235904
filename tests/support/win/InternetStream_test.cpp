/*
 * Checks the download functions for text, streams and files against a small HTTP server that runs
 * on its own thread inside the test process. The path of a request selects a fixed body, a growing
 * counter or a 404 page, and the tests compare what the download made of it. Failures come from
 * the 404 page, a port without a listener and a target folder that does not exist; old contents
 * must survive the first two.
 */
#include "support/win/InternetStream.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <string>
#include <thread>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// A tiny HTTP server on 127.0.0.1 for the tests of this file: one request per
// connection, answered from a fixed table.
class LocalServer {
 public:
  // Port 0 lets the system pick a free port, which getsockname then reads back for Url. Listening
  // starts before the thread does, so a request made right after construction waits in the queue.
  LocalServer() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    int len = sizeof(addr);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalServer() {
    // The thread has to end before its listener is closed. Serve looks at the flag at least every
    // 50 ms while idle, so the join is short unless a request is in progress.
    stop_ = true;
    thread_.join();
    closesocket(listener_);
    WSACleanup();
  }

  String Url(const char* path) const { return FromUtf8("http://127.0.0.1:" + std::to_string(port_) + path); }
  // The running numbers make a lost, repeated or misplaced block visible. The text ends with
  // "18518," at 100004 bytes and is the same on each call, so tests can compare against it.
  static std::string BigBody() {
    std::string s;
    for (int i = 0; s.size() < 100000; ++i) s += std::to_string(i) + ",";
    return s;
  }

 private:
  void Serve() {
    while (!stop_) {
      // select overwrites the set, so it is filled again for each round.
      fd_set set;
      FD_ZERO(&set);
      FD_SET(listener_, &set);
      timeval tv{0, 50000};
      if (select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
      SOCKET c = accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) continue;
      // Without a limit, a client that connects and sends nothing would hold this thread, and with
      // it the destructor's join.
      DWORD timeout = 5000;
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
      std::string request;
      char buf[2048];
      // Searching the whole text gathered so far also finds an end mark split across two reads.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const int n = recv(c, buf, sizeof(buf), 0);
        if (n <= 0) break;
        request.append(buf, n);
      }
      const size_t sp = request.find(' ');
      // For "GET /utf8 HTTP/1.1" the spaces are at 3 and 9, so 5 characters from position 4 give
      // "/utf8".
      const std::string path = sp == std::string::npos ? "" : request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
      Answer(c, path);
      shutdown(c, SD_SEND);
      closesocket(c);
    }
  }

  void Answer(SOCKET c, const std::string& path) {
    int status = 200;
    std::string body;
    if (path == "/utf8") {
      // A byte order mark, two-byte characters and a bare line feed, which the text download must
      // turn into CR LF.
      body = "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F\nzwei";
    } else if (path == "/ansi") {
      // The byte E9 followed by a carriage return is not valid UTF-8, so the text must be read as
      // ANSI.
      body = "caf\xE9\r\nx";
    } else if (path == "/utf16") {
      // The length is given because the text holds zero bytes: 2 for the mark and 2 for each
      // letter make 6.
      body = std::string("\xFF\xFEh\0i\0", 6);
    } else if (path == "/big") {
      body = BigBody();
    } else if (path == "/empty") {
    } else if (path == "/counter") {
      // Touched by the server thread alone, so a plain int will do.
      body = std::to_string(++counter_);
    } else {
      status = 404;
      body = "<html>not here</html>";
    }
    const std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                             "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n";
    const std::string all = head + body;
    size_t sent = 0;
    while (sent < all.size()) {
      // send may take fewer bytes than offered, so the loop goes on from where it stopped.
      const int n = send(c, all.data() + sent, static_cast<int>(all.size() - sent), 0);
      if (n <= 0) break;
      sent += n;
    }
  }

  SOCKET listener_ = INVALID_SOCKET;
  unsigned port_ = 0;
  std::atomic<bool> stop_{false};
  int counter_ = 0;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
String ClosedPortUrl() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  int len = sizeof(addr);
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  // The socket was bound but never listened; closing it frees the port, whose number stays in
  // addr.
  closesocket(s);
  WSACleanup();
  return FromUtf8("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x");
}

}  // namespace

TEST(InternetStream, DownloadTextDecodesAndReportsFailures) {
  LocalServer server;
  EXPECT_EQ(TryDownloadText(server.Url("/utf8")), u"grüß\r\nzwei\r\n");
  EXPECT_EQ(TryDownloadText(server.Url("/ansi")), u"café\r\nx\r\n");
  EXPECT_EQ(TryDownloadText(server.Url("/utf16")), u"hi\r\n");
  // An empty document is a success with an empty string, unlike the nullopt of a failure, and gets
  // no line end added.
  EXPECT_EQ(TryDownloadText(server.Url("/empty")), String());

  // An error page is not the document; an unreachable server gives nothing.
  EXPECT_EQ(TryDownloadText(server.Url("/missing")), std::nullopt);
  EXPECT_EQ(TryDownloadText(ClosedPortUrl()), std::nullopt);

  // Always fetched anew, never from the cache.
  const std::optional<String> first = TryDownloadText(server.Url("/counter"));
  const std::optional<String> second = TryDownloadText(server.Url("/counter"));
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
}

TEST(InternetStream, StreamHoldsExactlyTheBodyOrStaysAsItWas) {
  LocalServer server;
  const std::string big = LocalServer::BigBody();
  std::string stream(big.size() + 500, 'x');  // longer than the body: nothing of it may remain
  ASSERT_TRUE(DownloadToStream(stream, server.Url("/big"), 0));
  EXPECT_EQ(stream, big);

  std::string kept = "previous";
  EXPECT_FALSE(DownloadToStream(kept, server.Url("/missing"), 0));
  EXPECT_FALSE(DownloadToStream(kept, ClosedPortUrl(), 0));
  EXPECT_EQ(kept, "previous");
}

TEST(InternetStream, DownloadToFileReplacesOnlyOnSuccess) {
  LocalServer server;
  qxtest::TempDir dir;
  const String file = dir.file(u"skin.skn");
  ASSERT_TRUE(WriteFileBytes(file, "old content"));

  EXPECT_FALSE(DownloadToFile(file, server.Url("/missing")));
  EXPECT_FALSE(DownloadToFile(file, ClosedPortUrl()));
  EXPECT_EQ(ReadFileBytes(file), std::string("old content"));

  ASSERT_TRUE(DownloadToFile(file, server.Url("/big")));
  EXPECT_EQ(ReadFileBytes(file), LocalServer::BigBody());
  // 7 bytes replace 100004, so leftovers of the longer file would show. They are stored as sent,
  // without the decoding and added line end of the text download.
  ASSERT_TRUE(DownloadToFile(file, server.Url("/ansi")));
  EXPECT_EQ(ReadFileBytes(file), std::string("caf\xE9\r\nx"));

  EXPECT_FALSE(DownloadToFile(dir.file(u"no-such-folder\\f.txt"), server.Url("/ansi")));
}
