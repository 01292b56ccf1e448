#include "engine/net/Network.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/net/CurlLibrary.h"
#include "engine/net/PartialFile.h"
#include "engine/net/ResponseHead.h"
#include "engine/net/WebRequestState.h"
#include "engine/platform/Replay.h"

namespace engine {

namespace {

Network* current = nullptr;

// Set by the first request that finds libcurl loaded; a transfer or a multi handle exists only
// after that, so every call made for one goes through it.
const CurlLibrary* curl = nullptr;

// While a download to a file gets an error status, its body is kept in memory for its text (a
// server's error message); a misbehaving server sending megabytes of it gets cut off here.
constexpr size_t kMaxErrorBody = size_t{1} << 20;

// Loopback addresses never go through a proxy taken from the environment: a local server (a
// test's, a tool's) is reached directly. What the environment itself exempts stays exempt.
std::string NoProxyList() {
  std::string list = "127.0.0.1,localhost,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* value = std::getenv(name); value && *value) {
      list += ',';
      list += value;
      break;
    }
  }
  return list;
}

long ToMilliseconds(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0; }

// The local path of a file:// address ("file:///a/b", "file://localhost/a/b", %xx decoded), or
// nullopt for any other address. `error` is set for a file address that names no local path.
std::optional<std::string> LocalPathOf(std::string_view url, std::string& error) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
  }
  std::string_view rest = url.substr(kScheme.size());
  if (rest.substr(0, 10) == "localhost/") rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') {
    error = fmt::format("{} names no path on this machine", url);
    return std::string();
  }
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
      path += static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  if (path.find('\0') != std::string::npos) {
    error = fmt::format("{} holds a zero byte", url);
    return std::string();
  }
  return path;
}

}  // namespace

struct Network::Transfer {
  std::shared_ptr<WebRequestState> state;
  CURLM* multi = nullptr;  // set once the easy handle was added to it
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::unique_ptr<PartialFile> file;  // only for downloads to a file
  std::string localPath;              // a file:// address, read without libcurl
  long status = 0;                    // of the response now arriving, from its status line
  std::string reason;
  std::string storeError;  // why the body could not be stored; the transfer then ends
  uint32_t replayId = 0;   // the order it started in, which a replay finishes it by
  bool ended = false;      // libcurl is done with it; finished in the same poll unless a replay holds it
  int endCode = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy) {
      if (multi) curl->multi_remove_handle(multi, easy);
      curl->easy_cleanup(easy);
    }
    if (headers) curl->slist_free_all(headers);
    // `file`, unless committed, removes its temporary file as it goes.
  }
};

namespace {

// libcurl calls these from inside curl_multi_perform, so on the main thread during the poll.
// Nothing may throw through libcurl's C frames: a failure to store ends the transfer instead.

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Network::Transfer*>(user);
  const size_t total = size * count;
  const std::string_view line(data, total);
  try {
    if (auto status = ResponseHead::ParseStatusLine(line)) {
      // A new response begins (after a redirect, or past a "100 Continue"): only the last one's
      // headers describe the body.
      t.state->responseHeaders.clear();
      t.status = status->code;
      t.reason = std::move(status->reason);
      t.state->responseCode = t.status;
    } else if (auto field = ResponseHead::ParseField(line)) {
      t.state->responseHeaders.push_back(std::move(*field));
    }
  } catch (const std::bad_alloc&) {
    t.storeError = "out of memory while reading the response headers";
    return 0;
  }
  return total;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Network::Transfer*>(user);
  WebRequestState& s = *t.state;
  const size_t total = size * count;
  try {
    if (t.file && t.status < 400) {
      if (!t.file->write(std::string_view(data, total), t.storeError)) return 0;
    } else if (t.file) {
      s.responseBody.append(data,
                            std::min(total, kMaxErrorBody - std::min(kMaxErrorBody, s.responseBody.size())));
    } else {
      s.responseBody.append(data, total);
    }
  } catch (const std::bad_alloc&) {
    t.storeError = fmt::format("out of memory after {} bytes of the response", s.bytesReceived);
    return 0;
  }
  s.bytesReceived += total;
  return total;
}

void ReadExpectedSize(CURL* easy, WebRequestState& s) {
  curl_off_t length = -1;
  if (curl->easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
    s.bytesExpected = length;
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
  if (multi_) curl->multi_cleanup(static_cast<CURLM*>(multi_));
  current = nullptr;
}

Network* Network::Current() noexcept { return current; }

void Network::start(const std::shared_ptr<WebRequestState>& state) {
  WebRequestState& s = *state;
  // Local files are read here, not by libcurl: the packaged songs play on a machine without it.
  // The read happens at the next poll, when libcurl would have read the file too.
  std::string localError;
  if (std::optional<std::string> local = LocalPathOf(s.url, localError)) {
    if (!localError.empty() || s.method != WebMethod::Get) {
      s.end(WebResult::ConnectionError,
            localError.empty() ? "a file:// address can only be read" : localError);
      return;
    }
    auto owned = std::make_unique<Transfer>();
    owned->state = state;
    owned->localPath = std::move(*local);
    if (!s.filePath.empty())
      owned->file = std::make_unique<PartialFile>(s.filePath, s.maxFileBytes, s.fileCheck);
    s.network = this;
    transfers_.push_back(std::move(owned));
    return;
  }
  if (!multi_) {
    // The first request loads libcurl. Without it every request fails at once, with the reason,
    // as it would with no network at all.
    std::string why;
    curl = CurlLibrary::Load(why);
    if (curl) multi_ = curl->multi_init();
    if (!multi_) {
      s.end(WebResult::ConnectionError,
            curl ? "cannot set up transfers (libcurl failed to initialise)" : why);
      return;
    }
  }
  auto owned = std::make_unique<Transfer>();
  Transfer& t = *owned;
  t.state = state;
  t.replayId = Replay::NextId(ReplayChannel::Transfer);
  s.network = this;
  transfers_.push_back(std::move(owned));

  t.easy = curl->easy_init();
  if (!t.easy) {
    fail(t, WebResult::ConnectionError, "cannot set up a transfer (libcurl failed to initialise)");
    transfers_.pop_back();
    return;
  }
  CURL* e = t.easy;
  static const std::string noProxy = NoProxyList();
  curl->easy_setopt(e, CURLOPT_URL, s.url.c_str());
  curl->easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A server may send us elsewhere on the web, never into the local file system.
  curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl->easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl->easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
  curl->easy_setopt(e, CURLOPT_USERAGENT, "SharkArena");
  // No compressed transfers: Content-Length would then count compressed bytes and the bytes
  // received decoded ones, and progress would run past 100 %.
  curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl->easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl->easy_setopt(e, CURLOPT_WRITEDATA, &t);

  // 0 leaves libcurl's own connect limit (300 s) in place.
  curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(s.timeouts.connectSeconds));
  if (s.timeouts.lowSpeedSeconds > 0) {
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT,
                      static_cast<long>(std::max<int64_t>(1, s.timeouts.lowSpeedBytesPerSecond)));
    curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.timeouts.lowSpeedSeconds));
  }
  curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, ToMilliseconds(s.timeouts.totalSeconds));

  bool hasExpect = false;
  if (s.method != WebMethod::Get) {
    // The body stays in the shared state until the transfer is released; libcurl reads it there.
    curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
    curl->easy_setopt(e, CURLOPT_POSTFIELDS, s.body.data());
    if (s.method == WebMethod::Put) curl->easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
  }
  for (const auto& [name, value] : s.headers) {
    // "Name;" is libcurl's way to send a header with an empty value ("Name:" would remove it).
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    if (curl_slist* grown = curl->slist_append(t.headers, line.c_str())) t.headers = grown;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    hasExpect = hasExpect || lower == "expect";
  }
  if (s.method != WebMethod::Get && !hasExpect) {
    // libcurl would otherwise ask larger uploads to wait for "100 Continue", costing a second on
    // servers that do not send it.
    if (curl_slist* grown = curl->slist_append(t.headers, "Expect:")) t.headers = grown;
  }
  if (t.headers) curl->easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

  if (!s.filePath.empty()) t.file = std::make_unique<PartialFile>(s.filePath, s.maxFileBytes, s.fileCheck);

  if (curl->multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    fail(t, WebResult::ConnectionError, "cannot start the transfer (libcurl refused it)");
    transfers_.pop_back();
    return;
  }
  t.multi = static_cast<CURLM*>(multi_);
}

void Network::poll() {
  if (transfers_.empty()) return;
  // A file:// address is read here at once, without libcurl, and ends in the poll where
  // libcurl's own reading would have: a replay finds it done on the recorded frame.
  for (auto& t : transfers_) {
    if (t->localPath.empty() || t->state->done) continue;
    readLocal(*t);
    (void)Replay::MayComplete(ReplayChannel::Transfer, t->replayId);
  }
  if (CURLM* multi = static_cast<CURLM*>(multi_)) {
    int running = 0;
    curl->multi_perform(multi, &running);
    takeEnded();
  }
  if (Replay::playing()) {
    finishAsRecorded();
  } else {
    for (Transfer* t : ended_) {
      (void)Replay::MayComplete(ReplayChannel::Transfer, t->replayId);
      finish(*t, t->endCode);
    }
  }
  ended_.clear();
  for (auto& t : transfers_) {
    if (!t->state->done && t->easy) ReadExpectedSize(t->easy, *t->state);
  }
  std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->state->done; });
}

void Network::takeEnded() {
  int left = 0;
  while (CURLMsg* msg = curl->multi_info_read(static_cast<CURLM*>(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The message is gone once its handle leaves the multi handle; that happens after the poll.
    Transfer* t = nullptr;
    curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t || t->ended) continue;
    t->ended = true;
    t->endCode = msg->data.result;
    ended_.push_back(t);
  }
}

void Network::finishAsRecorded() {
  // A replay finishes each transfer on the frame the recorded run did, in the same order: one
  // that ended sooner waits for its frame, and a frame whose transfer is still running waits
  // for it (within a minute, as a stalled transfer's own limits would).
  uint32_t count = 0;
  const ReplayCompletion* due = Replay::DueThisFrame(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (due[i].channel != ReplayChannel::Transfer) continue;
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const std::unique_ptr<Transfer>& t) { return t->replayId == due[i].id; });
    if (it == transfers_.end() || (*it)->state->done) continue;  // never started in this replay
    Transfer& t = **it;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!t.ended && std::chrono::steady_clock::now() < giveUp) {
      int running = 0, ready = 0;
      curl->multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, 100, &ready);
      curl->multi_perform(static_cast<CURLM*>(multi_), &running);
      takeEnded();
    }
    if (t.ended) {
      finish(t, t.endCode);
    } else {
      fail(t, WebResult::ConnectionError, "the transfer did not end within a minute of its recorded frame");
    }
  }
}

void Network::waitForActivity(double seconds) {
  // Without libcurl only file:// reads run, and they end in the poll that starts them.
  if (transfers_.empty() || seconds <= 0 || !multi_) return;
  int ready = 0;
  curl->multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(ToMilliseconds(seconds)), &ready);
}

// libcurl moves its transfers only inside curl_multi_perform: only a poll can tell.
bool Network::readyToPoll() const { return true; }

bool Network::replayFrameReady() { return true; }

void Network::finish(Transfer& t, int curlCode) {
  WebRequestState& s = *t.state;
  long code = 0;
  if (curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) s.responseCode = code;
  ReadExpectedSize(t.easy, s);

  if (curlCode != CURLE_OK) {
    if (!t.storeError.empty()) {
      fail(t, WebResult::DataProcessingError, t.storeError);
    } else {
      const auto result = static_cast<CURLcode>(curlCode);
      fail(t, WebResult::ConnectionError, t.errorBuffer[0] ? t.errorBuffer : curl->easy_strerror(result));
    }
    return;
  }
  if (s.responseCode >= 400) {
    fail(t, WebResult::ProtocolError,
         t.reason.empty() ? fmt::format("HTTP {}", s.responseCode)
                          : fmt::format("HTTP {} {}", s.responseCode, t.reason));
    return;
  }
  if (t.file) {
    std::string error;
    if (!t.file->commit(error)) {
      fail(t, WebResult::DataProcessingError, std::move(error));
      return;
    }
  }
  s.end(WebResult::Success, {});
}

void Network::readLocal(Transfer& t) {
  WebRequestState& s = *t.state;
  const int fd = ::open(t.localPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail(t, WebResult::ConnectionError,
         fmt::format("Cannot read the file {}: {}", t.localPath, std::generic_category().message(errno)));
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    fail(t, WebResult::ConnectionError,
         fmt::format("Cannot read the file {}: it is not a file", t.localPath));
    return;
  }
  s.bytesExpected = info.st_size;
  // Through the same writer as a download, so the size cap and the check before commit hold.
  char buffer[64 * 1024];
  std::string readError;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      readError =
          fmt::format("Cannot read the file {}: {}", t.localPath, std::generic_category().message(errno));
    if (n <= 0) break;
    const std::string_view chunk(buffer, static_cast<size_t>(n));
    if (t.file) {
      if (!t.file->write(chunk, t.storeError)) break;
    } else {
      s.responseBody.append(chunk);
    }
    s.bytesReceived += static_cast<uint64_t>(n);
  }
  ::close(fd);
  if (!t.storeError.empty()) {
    fail(t, WebResult::DataProcessingError, t.storeError);
  } else if (!readError.empty()) {
    fail(t, WebResult::ConnectionError, readError);
  } else if (std::string error; t.file && !t.file->commit(error)) {
    fail(t, WebResult::DataProcessingError, std::move(error));
  } else {
    s.end(WebResult::Success, {});
  }
}

void Network::fail(Transfer& t, WebResult result, std::string error) {
  WebRequestState& s = *t.state;
  if (t.file) t.file->discard();
  s.end(result, std::move(error));
}

void Network::abort(WebRequestState& state) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(),
                         [&](const std::unique_ptr<Transfer>& t) { return t->state.get() == &state; });
  if (it == transfers_.end()) return;
  fail(**it, WebResult::ConnectionError, "Request aborted");
  transfers_.erase(it);
}

}  // namespace engine
