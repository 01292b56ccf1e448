// Web requests against a real HTTP server on 127.0.0.1, stepped by the real loop: what arrives,
// how failures are told apart, what a download leaves on the disk, and that nothing stalls the
// frame loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "support/Files.h"
#include "support/TestHost.h"

namespace {

using test::ReadBytes;
using test::WriteBytes;
using test::FileNames;

namespace fs = std::filesystem;
using engine::Network;
using engine::WebMethod;
using engine::WebRequest;
using engine::WebResult;
using engine::WebTimeouts;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kHello = "hello, sharks";
// Ten chunks of 1000 bytes with a pause before each but the first keep a slow transfer going for
// at least 9 * 30 = 270 ms, which is many frames of the test loop.
constexpr size_t kSlowChunk = 1000;
constexpr size_t kSlowChunks = 10;
constexpr size_t kSlowSize = kSlowChunk * kSlowChunks;

// 7 is odd, so 256 steps in a row hit every byte value once, zeros and line ends included: i = 37
// gives 259 & 0xff = 3. A body cut at a zero byte or converted as text would differ. The length,
// 4096, is also used as an exact cap below.
std::string BinaryBody() {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7) & 0xff));
  return bytes;
}

// Each chunk has its own letter, 'a' for offset 0 up to 'j' for 9000, so a lost, repeated or
// swapped chunk shows in the body. The offset must be a multiple of kSlowChunk and below
// kSlowSize.
std::string SlowChunk(size_t offset) {
  return std::string(kSlowChunk, static_cast<char>('a' + offset / kSlowChunk));
}

/// A port on 127.0.0.1 that is bound but not listening: connecting to it is refused. Holding the
/// socket keeps anyone else from taking the port during the test.
class RefusingPort {
 public:
  // If any call fails, port_ stays 0, and the test checks for that before it uses the port.
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port field stays zero, which lets the kernel pick a free port; getsockname then tells
    // which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port_ = ntohs(addr.sin_port);
    }
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  [[nodiscard]] int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

/// A port on 127.0.0.1 whose listening queue is full, so that the kernel drops further connection
/// attempts unanswered: from the outside it looks like a host that does not respond.
class SilentPort {
 public:
  SilentPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Any failure leaves port_ at 0 for the test to notice. The destructor still closes the
    // listener if it was opened.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    // Nobody accepts: a backlog of 0 still queues one connection, the kernel may round up; fill it.
    for (int i = 0; i < 8; ++i) {
      // Non-blocking sockets let connect return at once, also for those attempts that the full
      // queue leaves unanswered. A blocking one would hold the constructor up.
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len);
      // The fillers stay open until the destructor, so the queue stays occupied for as long as the
      // object lives.
      fillers_.push_back(fd);
    }
    // On a busy machine the fillers' handshakes may not be done yet: wait for them (the ones the
    // queue takes finish; the rest stay pending), so the request under test finds the queue full.
    for (int fd : fillers_) {
      // A finished handshake makes the socket writable and ends the wait early; one still pending
      // uses up its 50 ms. The eight waits together take at most about 400 ms.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 50);
    }
  }
  ~SilentPort() {
    for (int fd : fillers_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  [[nodiscard]] int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// stepOnce raises the longest frame, while `seconds` is filled in only by runUntilDone. Tests that
// write their own loop read just the former, if any.
struct RunStats {
  double seconds = 0;
  double longestFrameSeconds = 0;
};

// The fixture puts three parts together: an HTTP server on loopback, a host whose frames the test
// steps by hand, and the network module attached to that host's engine. Each test gets fresh ones,
// so no transfer or file carries over from one test to the next.
class WebRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    // The routes are registered before the server starts, so its table of handlers does not change
    // while requests are being served.
    addRoutes();
    server.start();
    network.emplace(host.engine());
  }

  void TearDown() override {
    // Stalled handlers let go first; then the client's kept-alive connections close with the
    // module, so the server's threads end at once instead of after their keep-alive wait.
    server.release();
    // Some tests have dropped the module by now; resetting an empty optional does nothing.
    network.reset();
    server.stop();
  }

  /// Steps the loop (real time passes between frames; the transfer runs on it) until the request
  /// is done or `limitSeconds` passed.
  RunStats runUntilDone(const WebRequest& request, double limitSeconds = 5.0) {
    RunStats stats;
    const auto start = Clock::now();
    // Running out of time is not reported here: the loop just ends, so callers must check isDone()
    // or the result themselves. A request that is already done takes no step at all, and one that
    // was not sent has to be sent first.
    while (!request.isDone() && seconds(Clock::now() - start) < limitSeconds) {
      stepOnce(stats);
    }
    stats.seconds = seconds(Clock::now() - start);
    return stats;
  }

  // Only host.step() is timed. The sleep after it gives the server time to work and must stay
  // outside the measurement, or it would count as part of the frame.
  void stepOnce(RunStats& stats) {
    const auto before = Clock::now();
    host.step();
    stats.longestFrameSeconds = std::max(stats.longestFrameSeconds, seconds(Clock::now() - before));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  [[nodiscard]] fs::path file(const std::string& name) const { return dir.path() / name; }

  // Members are destroyed in reverse order, so the module goes before the host whose engine it was
  // given, and the directory goes last, after everything that may still have a file in it.
  test::TempDir dir;
  test::TestHost host{1, /*withNetwork=*/false};  // these tests make and drop the module themselves
  std::optional<Network> network;
  test::LoopbackServer server;

 private:
  void addRoutes() {
    httplib::Server& http = server.http;
    http.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Fin", "dorsal");
      res.set_content(std::string(kHello), "text/plain");
    });
    http.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(BinaryBody(), "application/octet-stream");
    });
    http.Get("/old", [this](const httplib::Request&, httplib::Response& res) {
      // The address is asked for while a request is being handled; at registration the server has
      // not been started yet.
      res.set_redirect(server.url("/hello"));
    });
    http.Get("/into-files", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    // Sends back what arrived as method|type|authorization|body, so one string comparison covers
    // all four. The Expect header is reported apart, in a response header, with "none" when the
    // client sent no such header.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Expect-Seen", req.has_header("Expect") ? req.get_header_value("Expect") : "none");
      res.set_content(req.method + "|" + req.get_header_value("Content-Type") + "|" +
                          req.get_header_value("Authorization") + "|" + req.body,
                      "text/plain");
    };
    http.Post("/echo", echo);
    http.Put("/echo", echo);
    http.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The digits in the path become the status, so /status/404 answers 404, and the JSON body is
      // the same for every status.
      res.status = std::stoi(req.matches[1]);
      res.set_content(R"({"message":"no such song"})", "application/json");
    });
    http.Get("/stall-after-headers", [this](const httplib::Request&, httplib::Response& res) {
      // The response announces 1000 bytes, but the first call writes 10 and the next one blocks in
      // hold(). The client has a status and a few bytes, and then silence. Returning false after
      // the release ends the response unfinished.
      res.set_content_provider(1000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write("0123456789", 10);
                                 server.hold();
                                 return false;
                               });
    });
    http.Get("/stall-before-headers", [this](const httplib::Request&, httplib::Response& res) {
      // Blocking before anything is set means that not even a status line goes out, so the
      // client's response code stays 0.
      server.hold();
      res.set_content("late", "text/plain");
    });
    // About 10 bytes a second: fast enough for the low-speed limit, too slow to end soon.
    http.Get("/dribble", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        // At one byte every 100 ms the whole body takes about ten seconds, longer than the eight
        // the test is ready to wait, so only a timeout can end the request in time.
        if (offset >= 100) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return sink.write("x", 1);
      });
    });
    // kSlowChunks chunks 30 ms apart, with or without a Content-Length.
    http.Get("/slow-sized", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kSlowSize, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 // No pause before the first chunk: the headers and the first 1000
                                 // bytes arrive together, and the nine pauses fall between chunks.
                                 if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                 std::string chunk = SlowChunk(offset);
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
    http.Get("/slow-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         // Without a Content-Length the server cannot tell by
                                         // itself when the body is complete; done() writes the end
                                         // marker.
                                         if (offset >= kSlowSize) {
                                           sink.done();
                                           return true;
                                         }
                                         if (offset > 0)
                                           std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                         std::string chunk = SlowChunk(offset);
                                         return sink.write(chunk.data(), chunk.size());
                                       });
    });
  }
};

// ---- success

TEST_F(WebRequestTest, GetReportsStatusHeadersAndSizes) {
  WebRequest r = WebRequest::Get(server.url("/hello"));
  // Get only describes the request. Nothing starts before send(), and until a frame has been
  // stepped the result reads InProgress.
  EXPECT_FALSE(r.isSent());
  r.send();
  EXPECT_EQ(r.result(), WebResult::InProgress);
  runUntilDone(r);

  ASSERT_TRUE(r.isDone());
  EXPECT_EQ(r.result(), WebResult::Success) << r.error();
  EXPECT_EQ(r.error(), "");
  EXPECT_EQ(r.responseCode(), 200);
  EXPECT_EQ(r.text(), kHello);
  // The route sets "X-Fin"; header names are matched without regard to case. A header that did not
  // come gives nullopt, which is different from an empty value.
  EXPECT_EQ(r.responseHeader("x-FIN"), "dorsal");
  EXPECT_EQ(r.responseHeader("Content-Type"), "text/plain");
  EXPECT_EQ(r.responseHeader("X-Missing"), std::nullopt);
  EXPECT_EQ(r.bytesReceived(), kHello.size());
  EXPECT_EQ(r.bytesExpected(), kHello.size());
  EXPECT_EQ(r.progress(), 1.0f);
  // A finished request no longer counts as active, although the object still holds its results.
  EXPECT_EQ(network->activeCount(), 0u);
}

TEST_F(WebRequestTest, BodiesArriveUnchangedInMemoryAndInFiles) {
  struct Case {
    std::string path;
    std::string body;
  };
  const Case cases[] = {
      {"/hello", std::string(kHello)},
      {"/binary", BinaryBody()},
      {"/old", std::string(kHello)},  // a redirect is followed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebRequest inMemory = WebRequest::Get(server.url(c.path));
    WebRequest toFile = WebRequest::Get(server.url(c.path));
    toFile.downloadToFile(file("download.bin").string());
    // Both requests are sent before either is waited for, so the two transfers overlap.
    inMemory.send();
    toFile.send();
    runUntilDone(inMemory);
    runUntilDone(toFile);

    ASSERT_EQ(inMemory.result(), WebResult::Success) << inMemory.error();
    EXPECT_EQ(inMemory.text(), c.body);
    EXPECT_EQ(inMemory.bytes().size(), c.body.size());
    EXPECT_EQ(inMemory.responseCode(), 200);

    ASSERT_EQ(toFile.result(), WebResult::Success) << toFile.error();
    EXPECT_EQ(ReadBytes(file("download.bin")), c.body);
    EXPECT_EQ(toFile.text(), "") << "a download to a file does not also keep the body in memory";
    EXPECT_EQ(toFile.bytesReceived(), c.body.size());
    // The file is the only one in the directory, so the temporary file is gone. From the second
    // case on, the download also replaces the file of the case before: 4096 bytes over 13, then 13
    // over 4096.
    EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"download.bin"});
  }
}

TEST_F(WebRequestTest, UploadsSendTheirMethodHeadersAndBody) {
  struct Case {
    const char* name;
    WebMethod method;
    std::string body;
    std::string contentType;
    // Differs from contentType only where that is empty: a body sent without a type goes out as a
    // form.
    std::string expectedContentType;
  };
  const Case cases[] = {
      {"post json", WebMethod::Post, R"({"score":120})", "application/json", "application/json"},
      {"put json", WebMethod::Put, R"({"name":"Bruce"})", "application/json", "application/json"},
      {"post without a type", WebMethod::Post, "a=1&b=2", "", "application/x-www-form-urlencoded"},
      {"empty post", WebMethod::Post, "", "text/plain", "text/plain"},
      {"large put", WebMethod::Put, std::string(2 * 1024 * 1024, 'q'), "application/octet-stream",
       "application/octet-stream"},
  };
  // libcurl adds "Expect: 100-continue" to large uploads on its own, so the 2 MiB row is the one
  // most likely to show it. That row also needs a body far larger than a single network write.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebRequest r = c.method == WebMethod::Post ? WebRequest::Post(server.url("/echo"), c.body, c.contentType)
                                               : WebRequest::Put(server.url("/echo"), c.body, c.contentType);
    // The two names differ only in case and must still count as one header; otherwise the server
    // would see the first token.
    r.setHeader("Authorization", "bearer token-1").setHeader("authorization", "bearer token-2");
    r.send();
    runUntilDone(r);

    ASSERT_EQ(r.result(), WebResult::Success) << r.error();
    const std::string method = c.method == WebMethod::Post ? "POST" : "PUT";
    EXPECT_EQ(r.text(), method + "|" + c.expectedContentType + "|bearer token-2|" + c.body)
        << "a later header of the same name replaces the earlier one";
    // Asking to wait for "100 Continue" before the body costs a second on servers that never send
    // it (this one does, so only the header shows it).
    EXPECT_EQ(r.responseHeader("X-Expect-Seen"), "none");
  }
}

// ---- failures, told apart

TEST_F(WebRequestTest, HttpErrorStatusIsAProtocolErrorAndWritesNoFile) {
  struct Case {
    int status;
    std::string error;
  };
  const Case cases[] = {{404, "HTTP 404 Not Found"}, {500, "HTTP 500 Internal Server Error"}};
  WriteBytes(file("kept.mp3"), "the old song");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string url = server.url("/status/" + std::to_string(c.status));
    WebRequest inMemory = WebRequest::Get(url);
    WebRequest toNewFile = WebRequest::Get(url);
    toNewFile.downloadToFile(file("new.mp3").string());
    WebRequest overExisting = WebRequest::Get(url);
    overExisting.downloadToFile(file("kept.mp3").string());
    // The three requests cover the places a body can go: memory, a path with no file yet, and a
    // path with a file to preserve. All must report the failure alike.
    for (WebRequest* r : {&inMemory, &toNewFile, &overExisting}) {
      r->send();
      runUntilDone(*r);
      ASSERT_TRUE(r->isDone());
      EXPECT_EQ(r->result(), WebResult::ProtocolError);
      EXPECT_EQ(r->responseCode(), c.status);
      EXPECT_EQ(r->error(), c.error);
      // The server's own words stay readable, also when the body was meant for a file.
      EXPECT_EQ(r->text(), R"({"message":"no such song"})");
    }
    // Neither new.mp3 nor a temporary file may exist: an error page must not end up under the name
    // of the song.
    EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"kept.mp3"});
    EXPECT_EQ(ReadBytes(file("kept.mp3")), "the old song");
  }
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionError) {
  RefusingPort refusing;
  ASSERT_GT(refusing.port(), 0);
  const std::string port = std::to_string(refusing.port());
  struct Case {
    std::string scheme;
    std::string errorPart;
  };
  const Case cases[] = {
      {"http", "port " + port},
      {"https", "port " + port},  // TLS is there: the failure is the refusal, not the scheme
      {"ftp", "ftp"},             // only web and local-file addresses are served
  };
  WriteBytes(file("kept.mp3"), "the old song");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    WebRequest r = WebRequest::Get(c.scheme + "://127.0.0.1:" + port + "/song.mp3");
    // Each request aims at a file that exists, so the test can show that a transfer that never
    // began leaves it as it was.
    r.downloadToFile(file("kept.mp3").string());
    r.send();
    RunStats stats = runUntilDone(r);

    ASSERT_TRUE(r.isDone());
    EXPECT_EQ(r.result(), WebResult::ConnectionError);
    // No HTTP answer came, so there is no status. This tells a connection failure from a protocol
    // error, which carries the server's code.
    EXPECT_EQ(r.responseCode(), 0);
    EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << r.error();
    EXPECT_LT(stats.seconds, 1.0) << "a refusal is reported at once, not after the connect timeout";
    EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"kept.mp3"});
    EXPECT_EQ(ReadBytes(file("kept.mp3")), "the old song");
  }
}

TEST_F(WebRequestTest, HostThatNeverAnswersIsEndedByTheConnectTimeout) {
  SilentPort silent;
  ASSERT_GT(silent.port(), 0);
  WebTimeouts timeouts;
  // No other limit is set, so the error and the elapsed time below have to come from this one.
  timeouts.connectSeconds = 0.5;
  WebRequest r = WebRequest::Get("http://127.0.0.1:" + std::to_string(silent.port()) + "/song.mp3");
  r.setTimeouts(timeouts);
  r.send();
  RunStats stats = runUntilDone(r, 8.0);

  ASSERT_TRUE(r.isDone());
  EXPECT_EQ(r.result(), WebResult::ConnectionError);
  // libcurl words it "Timeout was reached" or "Connection timeout after 500 ms" by where it stopped.
  std::string error = r.error();
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(error.begin(), error.end(), error.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_TRUE(error.find("timeout") != std::string::npos || error.find("timed out") != std::string::npos)
      << r.error();
  // The lower bound, a little under the 0.5 s limit, rules out a refusal at once; the upper one
  // leaves room for a slow machine but stays well below the 8 s the loop would wait.
  EXPECT_GE(stats.seconds, 0.45);
  EXPECT_LT(stats.seconds, 3.0);
}

TEST_F(WebRequestTest, StalledServerIsEndedByTheLowSpeedLimit) {
  struct Case {
    std::string path;
    long status;  // what arrived before the server went quiet
    uint64_t bytesReceived;
  };
  const Case cases[] = {{"/stall-after-headers", 200, 10}, {"/stall-before-headers", 0, 0}};
  // libcurl measures the speed over the last few seconds: with a limit of 1 byte a second the ten
  // bytes sent before the silence would keep the average up for about five more seconds.
  WebTimeouts timeouts;
  timeouts.lowSpeedSeconds = 1;
  timeouts.lowSpeedBytesPerSecond = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebRequest r = WebRequest::Get(server.url(c.path));
    // The same path is used in both cases, so a file left by the first would also show in the
    // second.
    r.downloadToFile(file("stalled.bin").string()).setTimeouts(timeouts);
    r.send();
    RunStats stats = runUntilDone(r, 8.0);

    ASSERT_TRUE(r.isDone()) << "still waiting after " << stats.seconds << " s";
    EXPECT_EQ(r.result(), WebResult::ConnectionError);
    EXPECT_NE(r.error().find("too slow"), std::string::npos) << r.error();
    // What arrived before the silence stays readable after the failure: status 200 and 10 bytes in
    // one case, nothing in the other. A response code of 200 is therefore no proof of success;
    // result() has to be asked.
    EXPECT_EQ(r.responseCode(), c.status);
    EXPECT_EQ(r.bytesReceived(), c.bytesReceived);
    EXPECT_GE(stats.seconds, 0.9);
    EXPECT_LT(stats.seconds, 4.0);
    EXPECT_LT(stats.longestFrameSeconds, 0.1) << "a frame waited on the network";
    EXPECT_TRUE(FileNames(dir.path()).empty()) << "no file, and no temporary file left behind";
    std::cout << "[ stalled  ] " << c.path << " ended after " << stats.seconds << " s, longest frame "
              << stats.longestFrameSeconds * 1000 << " ms\n";
  }
}

TEST_F(WebRequestTest, TotalTimeoutEndsATransferThatKeepsMoving) {
  WebTimeouts timeouts;
  // The byte limit keeps its default here.
  timeouts.lowSpeedSeconds = 1;  // 10 bytes a second pass this
  timeouts.totalSeconds = 1.0;
  WebRequest r = WebRequest::Get(server.url("/dribble"));
  r.setTimeouts(timeouts);
  r.send();
  RunStats stats = runUntilDone(r, 8.0);

  ASSERT_TRUE(r.isDone());
  EXPECT_EQ(r.result(), WebResult::ConnectionError);
  EXPECT_NE(r.error().find("timed out"), std::string::npos) << r.error();
  // Some bytes but not all 100: about ten arrive in the one second allowed, so the transfer was
  // moving when it was ended.
  EXPECT_GT(r.bytesReceived(), 0u);
  EXPECT_LT(r.bytesReceived(), 100u);
  EXPECT_GE(stats.seconds, 0.9);
  EXPECT_LT(stats.seconds, 3.0);
}

TEST_F(WebRequestTest, DestinationThatCannotBeWrittenIsADataProcessingError) {
  WebRequest r = WebRequest::Get(server.url("/hello"));
  // The parent folder does not exist, and a download is not expected to create it. The error has
  // to name the path, so that a reader can tell a storage problem from a network one.
  r.downloadToFile(file("no-such-folder/song.mp3").string());
  r.send();
  runUntilDone(r);

  ASSERT_TRUE(r.isDone());
  EXPECT_EQ(r.result(), WebResult::DataProcessingError);
  EXPECT_EQ(r.responseCode(), 200) << "the server answered; storing failed";
  EXPECT_NE(r.error().find("no-such-folder/song.mp3"), std::string::npos) << r.error();
  EXPECT_TRUE(FileNames(dir.path()).empty());
}

TEST_F(WebRequestTest, RedirectIntoTheLocalFileSystemIsRefused) {
  WebRequest r = WebRequest::Get(server.url("/into-files"));
  r.send();
  runUntilDone(r);

  ASSERT_TRUE(r.isDone());
  // A file address given by the caller is read, as a later test shows, but a server must not be
  // able to send a request there. The empty text shows that nothing of the local file came
  // through.
  EXPECT_EQ(r.result(), WebResult::ConnectionError);
  EXPECT_EQ(r.text(), "");
}

// ---- downloads to a file

TEST_F(WebRequestTest, SuccessfulDownloadReplacesAnExistingFile) {
  // The new body has just 13 bytes. Writing it over the old file without cutting that to length
  // would leave the old tail behind it.
  WriteBytes(file("song.mp3"), "an older and much longer file that must not shine through the new one");
  WebRequest r = WebRequest::Get(server.url("/hello"));
  r.downloadToFile(file("song.mp3").string());
  r.send();
  runUntilDone(r);

  ASSERT_EQ(r.result(), WebResult::Success) << r.error();
  EXPECT_EQ(ReadBytes(file("song.mp3")), kHello);
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"song.mp3"});
}

TEST_F(WebRequestTest, ABodyOverTheCapOrRefusedByTheCheckIsNeverStored) {
  // Each case: the old file must survive, no temporary file may stay, the error must say why.
  struct Case {
    const char* path;
    // 0 means no cap.
    uint64_t cap;
    bool checkPasses;
    WebResult result;
    const char* errorHas;
  };
  // The cap is met in two ways. /binary announces its 4096 bytes, while /slow-chunked announces no
  // size, so only counting can find that the third chunk passes 2500. The last row has a cap equal
  // to the body's size and succeeds: the cap is the largest size allowed, not the first one
  // refused.
  for (const Case& c : {Case{"/binary", 1000, true, WebResult::DataProcessingError, "cap of 1000 bytes"},
                        Case{"/slow-chunked", 2500, true, WebResult::DataProcessingError, "cap of 2500 bytes"},
                        Case{"/hello", 0, false, WebResult::DataProcessingError, "not what was wanted"},
                        Case{"/binary", 4096, true, WebResult::Success, ""}}) {
    SCOPED_TRACE(c.path);
    WriteBytes(file("song.mp3"), "the old song");
    std::string checked;
    WebRequest r = WebRequest::Get(server.url(c.path));
    // The lambda refers to `checked` and `c`. Both are declared before the request and so outlive
    // it.
    r.downloadToFile(file("song.mp3").string()).limitFileBytes(c.cap).checkBeforeCommit(
        [&](const std::string& temp, std::string& why) {
          // The check gets the path of the temporary file, with the body already in it and the old
          // song still in place. Its return value decides which of the two stays.
          checked = ReadBytes(temp);
          why = "not what was wanted";
          return c.checkPasses;
        });
    r.send();
    runUntilDone(r);
    EXPECT_EQ(r.result(), c.result) << r.error();
    EXPECT_NE(r.error().find(c.errorHas), std::string::npos) << r.error();
    EXPECT_EQ(ReadBytes(file("song.mp3")), c.result == WebResult::Success ? BinaryBody() : "the old song");
    EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"song.mp3"});
    // Only the /hello row has no cap, so this picks the row whose body is kHello.
    if (c.cap == 0) {
      EXPECT_EQ(checked, kHello) << "the check sees the whole body";
    }
  }
}

TEST_F(WebRequestTest, ProgressIsReadableEveryFrameAndTheFileAppearsOnlyWhenComplete) {
  struct Case {
    std::string path;
    std::optional<uint64_t> expected;
  };
  const Case cases[] = {{"/slow-sized", kSlowSize}, {"/slow-chunked", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path target = file("slow.bin");
    std::error_code ignored;
    // The file of the previous case must go first, or it would be taken for one that appeared
    // early.
    fs::remove(target, ignored);
    WebRequest r = WebRequest::Get(server.url(c.path));
    r.downloadToFile(target.string());
    r.send();

    std::vector<uint64_t> received;
    bool sizeWrongInFlight = false;
    bool fileSeenEarly = false;
    RunStats stats;
    const auto start = Clock::now();
    while (!r.isDone() && seconds(Clock::now() - start) < 5.0) {
      stepOnce(stats);
      // The step may have finished the request; its final numbers must not be counted as seen in
      // flight.
      if (r.isDone()) break;
      received.push_back(r.bytesReceived());
      // The expected size is compared only once bytes have come, because it is known from the
      // headers, which arrive before the body. For the chunked route it must stay nullopt all the
      // way.
      if (r.bytesReceived() > 0 && r.bytesExpected() != c.expected) sizeWrongInFlight = true;
      if (fs::exists(target)) fileSeenEarly = true;
    }

    ASSERT_EQ(r.result(), WebResult::Success) << r.error();
    EXPECT_FALSE(fileSeenEarly) << "a half-written file appeared under the final name";
    EXPECT_FALSE(sizeWrongInFlight);
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    std::set<uint64_t> partial;
    for (uint64_t n : received) {
      // Leaves out 0 and the full size, so only counts from the middle of the transfer remain, and
      // the set drops repeats from frames in which nothing arrived.
      if (n > 0 && n < kSlowSize) partial.insert(n);
    }
    // Ten chunks have nine borders at which a frame could read the count. Asking for three leaves
    // room for a machine that misses some.
    EXPECT_GE(partial.size(), 3u) << "progress was not visible while the bytes arrived";
    EXPECT_EQ(r.bytesReceived(), kSlowSize);
    EXPECT_EQ(r.progress(), 1.0f);
    std::string expectedBody;
    for (size_t i = 0; i < kSlowChunks; ++i) expectedBody += SlowChunk(i * kSlowChunk);
    EXPECT_EQ(ReadBytes(target), expectedBody);
    EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"slow.bin"});
  }
}

TEST_F(WebRequestTest, ProgressFractionFollowsTheAnnouncedSize) {
  WebRequest r = WebRequest::Get(server.url("/slow-sized"));
  r.send();
  // Starts below any real fraction, so if no frame catches the transfer midway, the first check
  // after the loop fails.
  float seen = -1;
  RunStats stats;
  const auto start = Clock::now();
  while (!r.isDone() && seconds(Clock::now() - start) < 5.0) {
    stepOnce(stats);
    if (!r.isDone() && r.bytesReceived() > 0 && r.bytesReceived() < kSlowSize) {
      seen = r.progress();
      // With 3000 of 10000 bytes received the fraction must read 0.3.
      EXPECT_FLOAT_EQ(seen, static_cast<float>(r.bytesReceived()) / static_cast<float>(kSlowSize));
    }
  }
  EXPECT_GT(seen, 0.0f);
  EXPECT_LT(seen, 1.0f);
}

// ---- local files

TEST_F(WebRequestTest, FileAddressesReadLocalFiles) {
  WriteBytes(file("local.mp3"), "ID3 local bytes");
  struct Case {
    std::string name;
    WebResult result;
    std::string text;
  };
  const Case cases[] = {
      {"local.mp3", WebResult::Success, "ID3 local bytes"},
      {"missing.mp3", WebResult::ConnectionError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The directory's absolute path follows the two slashes directly, which leaves the host part
    // of the address empty.
    WebRequest r = WebRequest::Get("file://" + file(c.name).string());
    r.send();
    runUntilDone(r);

    ASSERT_TRUE(r.isDone());
    EXPECT_EQ(r.result(), c.result) << r.error();
    EXPECT_EQ(r.text(), c.text);
    // Reading a file involves no HTTP status, so the code is 0 on success too, and only result()
    // tells the two cases apart.
    EXPECT_EQ(r.responseCode(), 0);
    EXPECT_EQ(r.error().empty(), c.result == WebResult::Success) << r.error();
    if (c.result == WebResult::Success) {
      EXPECT_EQ(r.bytesExpected(), c.text.size());
    }
  }
}

TEST_F(WebRequestTest, LocalFilesKeepTheDownloadsCapAndCheckAndNameWhatIsWrong) {
  // The source and the target have folders of their own, so a listing of the store shows just the
  // target and anything left beside it.
  const fs::path src = dir.path() / "src";
  fs::create_directories(src);
  const std::string body(4000, 'b');
  WriteBytes(src / "name.bin", body);
  fs::create_directories(dir.path() / "store");
  const fs::path target = dir.path() / "store" / "song.mp3";
  struct Case {
    std::string url;
    uint64_t cap;
    bool checkPasses;
    WebResult result;
    std::string errorHas;
  };
  // The second row spells the same file differently: the scheme in capitals, localhost as the
  // host, and %6D for the letter m, so "na%6De.bin" is "name.bin". The last row names another
  // host, which is an error and not a path to look up here.
  const Case cases[] = {
      {"file://" + (src / "name.bin").string(), 0, true, WebResult::Success, ""},
      {"FILE://localhost" + (src / "na%6De.bin").string(), 0, true, WebResult::Success, ""},
      {"file://" + (src / "name.bin").string(), 1000, true, WebResult::DataProcessingError, "cap of 1000 bytes"},
      {"file://" + (src / "name.bin").string(), 0, false, WebResult::DataProcessingError, "not what was wanted"},
      {"file://" + src.string(), 0, true, WebResult::ConnectionError, "it is not a file"},
      {"file://" + (src / "missing.bin").string(), 0, true, WebResult::ConnectionError, "No such file or directory"},
      {"file://elsewhere/name.bin", 0, true, WebResult::ConnectionError, "names no path on this machine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Written anew for each case, since a successful one has replaced it.
    WriteBytes(target, "the old song");
    WebRequest r = WebRequest::Get(c.url);
    r.downloadToFile(target.string()).limitFileBytes(c.cap).checkBeforeCommit([&](const std::string& temp,
                                                                                 std::string& why) {
      why = "not what was wanted";
      // Comparing the temporary file with the body makes the success rows prove that the whole
      // copy was there before the commit.
      return c.checkPasses && ReadBytes(temp) == body;
    });
    r.send();
    runUntilDone(r);
    EXPECT_EQ(r.result(), c.result) << r.error();
    EXPECT_NE(r.error().find(c.errorHas), std::string::npos) << r.error();
    EXPECT_EQ(ReadBytes(target), c.result == WebResult::Success ? body : "the old song");
    EXPECT_EQ(FileNames(dir.path() / "store"), std::set<std::string>{"song.mp3"}) << "no temporary file stays";
  }
  // Nothing is written through a file address.
  WebRequest put = WebRequest::Put("file://" + (src / "name.bin").string(), "overwritten");
  put.send();
  runUntilDone(put);
  EXPECT_EQ(put.result(), WebResult::ConnectionError);
  // The source is compared again after the refused Put, so an upload that reported an error but
  // still changed the file would be caught.
  EXPECT_EQ(ReadBytes(src / "name.bin"), body);
}

// ---- frame tasks and lifetimes

class Fetcher : public engine::Component {};

// The coroutine writes its findings here through a pointer, because its own locals are gone by the
// time the test looks. The object must outlive the task.
struct Fetched {
  bool resumed = false;
  bool doneAtResume = false;
  WebResult result = WebResult::InProgress;
  std::string text;
  int frame = -1;
  int localsDestroyed = 0;
};

/// Destroyed with the task's frame.
struct TaskLocal {
  Fetched* out;
  // Counts the end of the coroutine's frame, whether the body ran to its end or the frame was
  // destroyed while suspended.
  ~TaskLocal() { ++out->localsDestroyed; }
};

// The strings are taken by value, so they are kept in the coroutine's frame; references could
// dangle after the first suspension. The request is a local of the frame too, so destroying the
// frame also drops the request.
engine::Routine Fetch(Fetched* out, std::string url, std::string toFile) {
  TaskLocal local{out};
  WebRequest r = WebRequest::Get(std::move(url));
  if (!toFile.empty()) r.downloadToFile(std::move(toFile));
  co_await r;  // sends it, then waits
  out->resumed = true;
  out->doneAtResume = r.isDone();
  out->result = r.result();
  out->text = r.text();
  out->frame = engine::Time::frameCount();
}

// A default-made request has no address, so it has nothing to wait for and ends as a connection
// error.
engine::Routine AwaitEmpty(Fetched* out) {
  WebRequest empty;
  co_await empty;
  out->resumed = true;
  out->result = empty.result();
}

TEST_F(WebRequestTest, FrameTaskResumesOnceTheRequestIsDone) {
  Fetched out;
  engine::GameObject* go = host.scene().createGameObject("Downloader");
  auto* owner = go->addComponent<Fetcher>();
  engine::TaskHandle task = owner->startCoroutine(Fetch(&out, server.url("/slow-sized"), ""));
  // No frame has been stepped yet. Starting the coroutine ran it up to its co_await, which is why
  // the transfer is already active on the next line.
  EXPECT_FALSE(out.resumed);
  EXPECT_EQ(network->activeCount(), 1u) << "co_await sent the request";

  RunStats stats;
  const auto start = Clock::now();
  int framesWaited = 0;
  while (!task.done() && seconds(Clock::now() - start) < 5.0) {
    stepOnce(stats);
    ++framesWaited;
  }
  ASSERT_TRUE(out.resumed);
  EXPECT_TRUE(out.doneAtResume);
  EXPECT_EQ(out.result, WebResult::Success);
  EXPECT_EQ(out.text.size(), kSlowSize);
  // The transfer lasts at least 270 ms and the loop sleeps only about a millisecond a frame. A
  // co_await that blocked until the end would get by with hardly any frames.
  EXPECT_GT(framesWaited, 3) << "the slow download took several frames";
  EXPECT_EQ(out.localsDestroyed, 1);
}

TEST_F(WebRequestTest, AwaitingARequestThatIsAlreadyDoneContinuesAtOnce) {
  Fetched out;
  auto* owner = host.scene().createGameObject("Downloader")->addComponent<Fetcher>();
  owner->startCoroutine(AwaitEmpty(&out));
  // Checked without a single step in between: the coroutine ran to its end inside startCoroutine.
  EXPECT_TRUE(out.resumed);
  EXPECT_EQ(out.result, WebResult::ConnectionError);
}

TEST_F(WebRequestTest, OwnerDestroyedMidDownloadAbortsItAndLeavesNoFile) {
  Fetched out;
  engine::GameObject* go = host.scene().createGameObject("Downloader");
  auto* owner = go->addComponent<Fetcher>();
  owner->startCoroutine(Fetch(&out, server.url("/slow-sized"), file("song.mp3").string()));
  RunStats stats;
  // Sixty frames with a sleep of a millisecond each are normally far fewer than the transfer
  // needs. Should it finish anyway, the loop stops and the assertion below reports it.
  for (int i = 0; i < 60 && network->activeCount() == 1; ++i) stepOnce(stats);  // some bytes arrive
  ASSERT_EQ(network->activeCount(), 1u);

  engine::Destroy(go);
  // Gives the engine frames in which to carry out the destruction, and shows that none of them
  // resumes the task.
  host.step(3);
  EXPECT_EQ(network->activeCount(), 0u);
  EXPECT_FALSE(out.resumed);
  // The frame was destroyed at its co_await: the local's destructor ran, although the lines after
  // the wait never did.
  EXPECT_EQ(out.localsDestroyed, 1);
  EXPECT_TRUE(FileNames(dir.path()).empty()) << "the temporary file went with the transfer";
}

TEST_F(WebRequestTest, AbortEndsTheTransferAndKeepsTheOldFile) {
  WriteBytes(file("song.mp3"), "the old song");
  WebRequest r = WebRequest::Get(server.url("/slow-sized"));
  r.downloadToFile(file("song.mp3").string());
  r.send();
  RunStats stats;
  const auto start = Clock::now();
  while (r.bytesReceived() == 0 && seconds(Clock::now() - start) < 5.0) stepOnce(stats);
  // The abort is only of interest once bytes are on the disk, so the test first makes sure that
  // the transfer is under way and not yet finished.
  ASSERT_GT(r.bytesReceived(), 0u);
  ASSERT_FALSE(r.isDone());
  EXPECT_EQ(FileNames(dir.path()).size(), 2u) << "the bytes go to a temporary file beside the old one";

  r.abort();
  // No frame is stepped between the abort and these checks: it takes effect within the call.
  EXPECT_TRUE(r.isDone());
  EXPECT_EQ(r.result(), WebResult::ConnectionError);
  EXPECT_EQ(r.error(), "Request aborted");
  EXPECT_EQ(network->activeCount(), 0u);
  r.abort();  // a second abort does nothing
  // Later frames must not bring the transfer back or replace its error.
  host.step(2);
  EXPECT_EQ(r.error(), "Request aborted");
  EXPECT_EQ(FileNames(dir.path()), std::set<std::string>{"song.mp3"});
  EXPECT_EQ(ReadBytes(file("song.mp3")), "the old song");
}

TEST_F(WebRequestTest, DroppingOrReplacingARunningRequestAbortsIt) {
  {
    // The inner block ends the request's life while its transfer runs, and the count after the
    // block must be back at 0 without another frame.
    WebRequest dropped = WebRequest::Get(server.url("/slow-sized"));
    dropped.downloadToFile(file("dropped.bin").string());
    dropped.send();
    host.step();
    EXPECT_EQ(network->activeCount(), 1u);
  }
  EXPECT_EQ(network->activeCount(), 0u);

  WebRequest r = WebRequest::Get(server.url("/slow-sized"));
  r.send();
  // Assigning over a running request has to end the old transfer first; otherwise it would go on
  // with no object left to read or abort it.
  r = WebRequest::Get(server.url("/hello"));
  EXPECT_EQ(network->activeCount(), 0u) << "the replaced request's transfer ended";
  r.send();
  runUntilDone(r);
  EXPECT_EQ(r.text(), kHello);
  EXPECT_TRUE(FileNames(dir.path()).empty());
}

TEST_F(WebRequestTest, RequestOutlivingTheNetworkModuleReadsAsAborted) {
  WebRequest r = WebRequest::Get(server.url("/slow-sized"));
  r.downloadToFile(file("song.mp3").string());
  r.send();
  host.step();
  // The module goes while the transfer is running, so it has to finish the request itself; without
  // that, r would read InProgress forever.
  network.reset();

  EXPECT_TRUE(r.isDone());
  EXPECT_EQ(r.result(), WebResult::ConnectionError);
  EXPECT_NE(r.error().find("shut down"), std::string::npos) << r.error();
  // Neither the abort nor a further frame may reach for the module, which no longer exists.
  r.abort();
  host.step();
  EXPECT_TRUE(FileNames(dir.path()).empty());
}

TEST_F(WebRequestTest, WithoutANetworkModuleASentRequestFailsAtOnce) {
  network.reset();
  WebRequest r = WebRequest::Get(server.url("/hello"));
  // With no module there is nobody to finish the request in a later frame, so send() itself must
  // end it, or a caller waiting for isDone() would never get on.
  r.send();
  EXPECT_TRUE(r.isDone());
  EXPECT_EQ(r.result(), WebResult::ConnectionError);
  EXPECT_NE(r.error().find("no network module"), std::string::npos) << r.error();
}

}  // namespace
