// The browser's Network module: transfers run on the browser's fetch (through Emscripten's fetch
// API) instead of libcurl. The browser calls back between frames; the callbacks only note what
// happened in the transfer, and the frame's poll hands it to the request, so a request's state
// changes only inside the poll, as with libcurl.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>
#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "engine/net/Network.h"
#include "engine/net/PartialFile.h"
#include "engine/net/ResponseHead.h"
#include "engine/net/WebRequestState.h"
#include "engine/platform/Replay.h"

namespace engine {

namespace {

Network* current = nullptr;

// While a download to a file gets an error status, its body is kept in memory for its text (a
// server's error message); a misbehaving server sending megabytes of it gets cut off here.
constexpr size_t kMaxErrorBody = size_t{1} << 20;

// How long a replay holds a frame back for a transfer the recording finished on it, as long as
// the native replay waits inside the frame.
constexpr double kReplayWaitSeconds = 60;

double NowSeconds() { return emscripten_get_now() / 1000.0; }

}  // namespace

struct Network::Transfer {
  std::shared_ptr<WebRequestState> state;
  emscripten_fetch_t* fetch = nullptr;
  std::unique_ptr<PartialFile> file;  // only for downloads to a file
  std::vector<std::string> headerText;
  std::vector<const char*> headerList;  // name, value, ..., null: what the fetch API takes
  bool ended = false;                   // the browser reported success or failure
  bool failed = false;                  // ... and it was a failure without an answer
  uint32_t replayId = 0;                // the order it started in, which a replay finishes it by
  uint64_t bytes = 0;                   // received so far, as the browser last reported
  int64_t expected = -1;
  double startedAt = 0;
  double windowStartedAt = 0;  // the low-speed check's current window
  uint64_t windowStartBytes = 0;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { close(); }

  void close() {
    if (!fetch) return;
    fetch->userData = nullptr;  // a late callback from the aborted fetch finds nobody
    emscripten_fetch_close(fetch);
    fetch = nullptr;
  }
};

namespace {

Network::Transfer* Owner(emscripten_fetch_t* fetch) { return static_cast<Network::Transfer*>(fetch->userData); }

// Tells the page how a download to a file (a song) is going: for its loading bar, and for its
// service worker, which keeps what was stored.
enum class Progress { Running, Stored, Failed };
void ReportDownload(const Network::Transfer& t, Progress progress) {
  if (!t.file) return;
  EM_ASM({
    if (Module.onDownloadProgress) Module.onDownloadProgress(UTF8ToString($0), $1, $2, $3 !== 0, $3 === 1);
  }, t.state->url.c_str(), static_cast<double>(t.bytes), static_cast<double>(t.expected), static_cast<int>(progress));
}

void OnProgress(emscripten_fetch_t* fetch) {
  if (Network::Transfer* t = Owner(fetch)) {
    t->bytes = fetch->dataOffset + fetch->numBytes;
    if (fetch->totalBytes > 0) t->expected = static_cast<int64_t>(fetch->totalBytes);
    ReportDownload(*t, Progress::Running);
  }
}

void OnSuccess(emscripten_fetch_t* fetch) {
  if (Network::Transfer* t = Owner(fetch)) {
    t->ended = true;
    t->bytes = fetch->numBytes;
  }
}

void OnError(emscripten_fetch_t* fetch) {
  if (Network::Transfer* t = Owner(fetch)) {
    t->ended = true;
    // A status means the server answered (404, 500): that is an HTTP error, not a lost connection.
    t->failed = fetch->status == 0;
  }
}

void ReadHeaders(emscripten_fetch_t* fetch, WebRequestState& s) {
  s.responseHeaders.clear();
  size_t length = emscripten_fetch_get_response_headers_length(fetch);
  if (length == 0) return;
  std::string text(length + 1, '\0');
  emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
  text.resize(length);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (auto field = ResponseHead::ParseField(std::string_view(text).substr(at, end - at))) {
      s.responseHeaders.push_back(std::move(*field));
    }
    at = end + 1;
  }
}

}  // namespace

Network::Network(Engine& engine) : engine_(engine) {
  assert(current == nullptr && "only one engine::Network may exist at a time");
  current = this;
  engine_.addModule(this);
}

Network::~Network() {
  engine_.removeModule(this);
  for (auto& t : transfers_) {
    fail(*t, WebResult::ConnectionError, "Request aborted: the network module shut down");
  }
  transfers_.clear();
  current = nullptr;
}

Network* Network::Current() noexcept { return current; }

void Network::start(const std::shared_ptr<WebRequestState>& state) {
  auto owned = std::make_unique<Transfer>();
  Transfer& t = *owned;
  t.state = state;
  WebRequestState& s = *state;
  s.network = this;
  transfers_.push_back(std::move(owned));

  if (s.url.starts_with("file:")) {
    // A page cannot read the visitor's files; song lists for the browser use http addresses.
    fail(t, WebResult::ConnectionError, "file addresses cannot be read in the browser: " + s.url);
    transfers_.pop_back();
    return;
  }
  t.replayId = Replay::NextId(ReplayChannel::Transfer);
  if (!s.filePath.empty()) t.file = std::make_unique<PartialFile>(s.filePath, s.maxFileBytes, s.fileCheck);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const char* method = s.method == WebMethod::Post ? "POST" : s.method == WebMethod::Put ? "PUT" : "GET";
  std::strncpy(attr.requestMethod, method, sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.userData = &t;
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  attr.onprogress = OnProgress;
  // The whole-transfer limit is the browser's; the connect and low-speed limits are checked in
  // the poll, on the real clock.
  attr.timeoutMSecs = s.timeouts.totalSeconds > 0 ? static_cast<unsigned long>(s.timeouts.totalSeconds * 1000.0) : 0;
  if (s.method != WebMethod::Get) {
    attr.requestData = s.body.data();  // stays in the shared state until the transfer is released
    attr.requestDataSize = s.body.size();
  }
  for (const auto& [name, value] : s.headers) {
    t.headerText.push_back(name);
    t.headerText.push_back(value);
  }
  for (const std::string& text : t.headerText) t.headerList.push_back(text.c_str());
  t.headerList.push_back(nullptr);
  attr.requestHeaders = t.headerList.data();

  t.startedAt = t.windowStartedAt = NowSeconds();
  t.fetch = emscripten_fetch(&attr, s.url.c_str());
  if (!t.fetch) {
    fail(t, WebResult::ConnectionError, "cannot start the transfer (the browser refused it)");
    transfers_.pop_back();
  }
}

// The page cannot block its thread: the browser's fetches move on between the loop's callbacks,
// so a page waits by handing control back to the browser, not here.
void Network::waitForActivity(double) {}

void Network::poll() {
  if (transfers_.empty()) return;
  if (Replay::playing()) {
    finishAsRecorded();
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->state->done; });
    return;
  }
  const double now = NowSeconds();
  // A transfer given up on here: closed, its end noted for a recording, and failed.
  const auto stop = [this](Transfer& t, WebResult result, std::string error) {
    t.close();
    (void)Replay::MayComplete(ReplayChannel::Transfer, t.replayId);
    fail(t, result, std::move(error));
  };
  for (auto& owned : transfers_) {
    Transfer& t = *owned;
    WebRequestState& s = *t.state;
    if (s.done) continue;
    s.bytesReceived = t.bytes;
    s.bytesExpected = t.expected;
    if (t.ended) {
      (void)Replay::MayComplete(ReplayChannel::Transfer, t.replayId);
      finish(t, 0);
      continue;
    }
    if (t.file && s.maxFileBytes > 0 && t.bytes > s.maxFileBytes) {
      // The browser holds the body until it ends: a download past its cap is stopped as soon as
      // the progress shows it, not after all of it has arrived.
      stop(t, WebResult::DataProcessingError,
           fmt::format("the download is larger than the cap of {} bytes; it was stopped there", s.maxFileBytes));
      continue;
    }
    const WebTimeouts& limits = s.timeouts;
    const bool answered = t.fetch && t.fetch->readyState >= 2;  // headers received
    if (!answered && limits.connectSeconds > 0 && now - t.startedAt > limits.connectSeconds) {
      stop(t, WebResult::ConnectionError,
           fmt::format("Connection timed out after {} ms", static_cast<int64_t>((now - t.startedAt) * 1000.0)));
      continue;
    }
    if (answered && limits.lowSpeedSeconds > 0 && now - t.windowStartedAt >= limits.lowSpeedSeconds) {
      const double rate = static_cast<double>(t.bytes - t.windowStartBytes) / (now - t.windowStartedAt);
      if (rate < static_cast<double>(std::max<int64_t>(1, limits.lowSpeedBytesPerSecond))) {
        stop(t, WebResult::ConnectionError,
             fmt::format("Operation too slow. Less than {} bytes/sec transferred the last {} seconds",
                         std::max<int64_t>(1, limits.lowSpeedBytesPerSecond), limits.lowSpeedSeconds));
        continue;
      }
      t.windowStartedAt = now;
      t.windowStartBytes = t.bytes;
    }
  }
  std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->state->done; });
}

void Network::finishAsRecorded() {
  // A replay finishes each transfer on the frame the recorded run did: one that ended sooner
  // waits for its frame, and the host holds back a frame whose transfer is still on its way
  // (replayFrameReady). The recorded frame decides, so the limits on the real clock are not
  // checked: a slow link would otherwise end a transfer the recorded run finished.
  for (auto& owned : transfers_) {
    Transfer& t = *owned;
    WebRequestState& s = *t.state;
    if (s.done) continue;
    s.bytesReceived = t.bytes;
    s.bytesExpected = t.expected;
    if (!Replay::MayComplete(ReplayChannel::Transfer, t.replayId)) continue;
    if (t.ended) {
      finish(t, 0);
    } else {
      t.close();
      fail(t, WebResult::ConnectionError, "the transfer did not end within a minute of its recorded frame");
    }
  }
}

bool Network::replayFrameReady() {
  uint32_t count = 0;
  const ReplayCompletion* due = Replay::DueNextFrame(count);
  bool waiting = false;
  for (uint32_t i = 0; i < count && !waiting; ++i) {
    if (due[i].channel != ReplayChannel::Transfer) continue;
    for (const auto& owned : transfers_) {
      if (owned->replayId == due[i].id && !owned->state->done && !owned->ended) waiting = true;
    }
  }
  if (!waiting) {
    replayWaitSince_ = 0;
    return true;
  }
  const double now = NowSeconds();
  if (replayWaitSince_ == 0) replayWaitSince_ = now;
  if (now - replayWaitSince_ < kReplayWaitSeconds) return false;
  replayWaitSince_ = 0;
  return true;
}

bool Network::readyToPoll() const {
  const double now = NowSeconds();
  bool allEnded = true;
  for (const auto& owned : transfers_) {
    const Transfer& t = *owned;
    const WebRequestState& s = *t.state;
    if (s.done || t.ended) continue;
    allEnded = false;
    // The same limits as the poll checks, on the same clock.
    if (t.file && s.maxFileBytes > 0 && t.bytes > s.maxFileBytes) return true;
    const WebTimeouts& limits = s.timeouts;
    const bool answered = t.fetch && t.fetch->readyState >= 2;
    if (!answered && limits.connectSeconds > 0 && now - t.startedAt > limits.connectSeconds) return true;
    if (answered && limits.lowSpeedSeconds > 0 && now - t.windowStartedAt >= limits.lowSpeedSeconds) return true;
  }
  return allEnded;
}

void Network::finish(Transfer& t, int) {
  WebRequestState& s = *t.state;
  emscripten_fetch_t* fetch = t.fetch;
  if (t.failed || !fetch) {
    t.close();
    fail(t, WebResult::ConnectionError, "Could not connect to the server (network error or blocked request): " + s.url);
    return;
  }
  s.responseCode = fetch->status;
  ReadHeaders(fetch, s);
  std::string_view body(fetch->data ? fetch->data : "", static_cast<size_t>(fetch->numBytes));
  s.bytesReceived = body.size();
  if (s.bytesExpected < 0) s.bytesExpected = static_cast<int64_t>(body.size());
  if (s.responseCode >= 400) {
    s.responseBody.assign(body.substr(0, t.file ? kMaxErrorBody : body.size()));
    const std::string reason(ResponseHead::Trim(fetch->statusText));
    t.close();
    fail(t, WebResult::ProtocolError,
         reason.empty() ? fmt::format("HTTP {}", s.responseCode) : fmt::format("HTTP {} {}", s.responseCode, reason));
    return;
  }
  std::string error;
  if (t.file) {
    if (!t.file->write(body, error) || !t.file->commit(error)) {
      t.close();
      fail(t, WebResult::DataProcessingError, std::move(error));
      return;
    }
  } else {
    s.responseBody.assign(body);
  }
  t.close();
  ReportDownload(t, Progress::Stored);
  s.end(WebResult::Success, {});
}

void Network::fail(Transfer& t, WebResult result, std::string error) {
  WebRequestState& s = *t.state;
  ReportDownload(t, Progress::Failed);
  if (t.file) t.file->discard();
  s.end(result, std::move(error));
}

void Network::abort(WebRequestState& state) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(),
                         [&](const std::unique_ptr<Transfer>& t) { return t->state.get() == &state; });
  if (it == transfers_.end()) return;
  (*it)->close();
  fail(**it, WebResult::ConnectionError, "Request aborted");
  transfers_.erase(it);
}

}  // namespace engine
