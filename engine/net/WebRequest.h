#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/Fwd.h"
#include "engine/tasks/Routine.h"

namespace engine {

/// How a web request ended. Network failures and HTTP error statuses are kept apart: a server
/// that answered 404 is reachable, one that refused the connection is not.
enum class WebResult {
  InProgress,           // not sent yet, or still running
  Success,              // complete, with a status below 400 (or a local file read in full)
  ConnectionError,      // no complete answer: refused, unreachable, timed out, stalled, aborted
  ProtocolError,        // the server answered with an HTTP status of 400 or more
  DataProcessingError,  // the answer arrived but could not be stored (the destination file)
};

[[nodiscard]] const char* WebResultName(WebResult result) noexcept;

enum class WebMethod { Get, Post, Put };

/// Limits that end a transfer which stalls, instead of letting it hang for ever.
struct WebTimeouts {
  /// Setting up the connection (name lookup, TCP, TLS); 0 leaves libcurl's own 300 s.
  double connectSeconds = 10.0;
  /// A transfer averaging fewer than this many bytes a second ...
  int64_t lowSpeedBytesPerSecond = 1;
  /// ... over this many whole seconds is ended; 0 turns the check off. libcurl averages over the
  /// last few seconds, so bytes that arrived just before a silence keep the average up a while:
  /// with the defaults a server that goes quiet mid-body is dropped after some 15 to 20 s.
  int lowSpeedSeconds = 15;
  /// The whole transfer, from sending to the last byte; 0 means no limit. Off by default: a large
  /// download on a slow line may take long, and the low-speed limit already ends a dead one.
  double totalSeconds = 0.0;
};

/// Response headers in the order they arrived, names as the server spelled them.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

/// One HTTP(S) or file:// request: built, sent, then polled by the Network module once a frame
/// until it is done; awaitable from frame tasks (`co_await request` resumes once it is done, and
/// sends it first if that has not happened yet). Owns its transfer: destroying a request that is
/// still running aborts it. Safe to use after the Network module is gone (it then reads as
/// aborted).
class WebRequest {
 public:
  /// An empty request: done, with a ConnectionError and nothing to send.
  WebRequest() = default;
  static WebRequest Get(std::string url);
  /// `contentType` empty: the usual form encoding ("application/x-www-form-urlencoded").
  static WebRequest Post(std::string url, std::string body, std::string_view contentType = {});
  static WebRequest Put(std::string url, std::string body, std::string_view contentType = {});

  ~WebRequest();
  WebRequest(WebRequest&& other) noexcept = default;
  /// Aborts this request's own transfer if it is still running, then takes over `other`'s.
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // ---- before send()
  /// Adds a request header; a later one of the same name replaces it.
  WebRequest& setHeader(std::string_view name, std::string_view value);
  /// Stores the body in the file at `path` instead of in memory. The file appears (or replaces
  /// the one there) only once the whole body arrived with a successful status; on any failure the
  /// path keeps what it held before.
  WebRequest& downloadToFile(std::string path);
  /// With downloadToFile: a body that passes `maxBytes` ends the request there (a
  /// DataProcessingError saying so) and nothing is stored. 0, the default, sets no cap.
  WebRequest& limitFileBytes(uint64_t maxBytes);
  /// With downloadToFile: `check` looks at the complete body (in its temporary file) before it
  /// takes the final name. When it returns false the request fails with a DataProcessingError
  /// whose text is the check's reason, and the final path keeps what it held before.
  WebRequest& checkBeforeCommit(std::function<bool(const std::string& tempPath, std::string& why)> check);
  WebRequest& setTimeouts(const WebTimeouts& timeouts);

  /// Starts the transfer; the Network module moves it on from its next frame. Without a running
  /// Network module the request ends at once with a ConnectionError that says so.
  void send();
  /// Ends a running transfer at once (a ConnectionError "Request aborted"); nothing is written
  /// to the destination file. Does nothing once the request is done.
  void abort();

  // ---- state, readable every frame
  [[nodiscard]] bool isSent() const noexcept;
  [[nodiscard]] bool isDone() const noexcept;
  [[nodiscard]] WebResult result() const noexcept;
  /// Empty on success; otherwise what went wrong, in words.
  [[nodiscard]] const std::string& error() const noexcept;
  /// The HTTP status of the final response; 0 before one arrived and for file:// addresses.
  [[nodiscard]] long responseCode() const noexcept;
  [[nodiscard]] const WebHeaders& responseHeaders() const noexcept;
  /// The value of the first response header of this name (compared ignoring case).
  [[nodiscard]] std::optional<std::string> responseHeader(std::string_view name) const;
  /// The response body. With downloadToFile it holds only the body of an error response.
  [[nodiscard]] const std::string& text() const noexcept;
  [[nodiscard]] std::span<const std::byte> bytes() const noexcept;
  /// Body bytes received so far.
  [[nodiscard]] uint64_t bytesReceived() const noexcept;
  /// The body's announced size (Content-Length, or a local file's size); none when not known.
  [[nodiscard]] std::optional<uint64_t> bytesExpected() const noexcept;
  /// bytesReceived / bytesExpected in [0, 1]; 0 while the size is unknown, 1 once done.
  [[nodiscard]] float progress() const noexcept;

  [[nodiscard]] const std::string& url() const noexcept;
  [[nodiscard]] WebMethod method() const noexcept;

  // `co_await request` inside a frame task.
  bool await_ready();
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}

 private:
  WebRequest(WebMethod method, std::string url);
  [[nodiscard]] const WebRequestState& view() const noexcept;
  WebRequestState& editable();

  std::shared_ptr<WebRequestState> state_;
};

}  // namespace engine
