/*
 * Sets up a web request, hands it to the current Network and reads back how it went. A request is
 * a movable handle on a shared state: the setters fill that state before send(), send() passes it
 * to the network, and the getters read whatever it holds at that moment. Awaiting a request sends
 * it if needed and then waits until the state is done. Destroying or overwriting the handle aborts
 * a transfer that is still running.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <cassert>

#include "engine/net/Network.h"
#include "engine/net/ResponseHead.h"
#include "engine/net/WebRequestState.h"

namespace engine {

namespace {

// Stands in for the state of a request that has none, such as a moved-from one. It counts as sent
// and done, so waiting on it ends at once, and it is static so that getters can return references
// into it.
const WebRequestState& EmptyState() {
  static const WebRequestState empty = [] {
    WebRequestState s;
    s.sent = true;
    s.done = true;
    s.result = WebResult::ConnectionError;
    s.error = "empty web request";
    return s;
  }();
  return empty;
}

}  // namespace

const char* WebResultName(WebResult result) noexcept {
  switch (result) {
    case WebResult::InProgress: return "InProgress";
    case WebResult::Success: return "Success";
    case WebResult::ConnectionError: return "ConnectionError";
    case WebResult::ProtocolError: return "ProtocolError";
    case WebResult::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

WebRequest::WebRequest(WebMethod method, std::string url) : state_(std::make_shared<WebRequestState>()) {
  state_->method = method;
  state_->url = std::move(url);
}

WebRequest WebRequest::Get(std::string url) { return WebRequest(WebMethod::Get, std::move(url)); }

WebRequest WebRequest::Post(std::string url, std::string body, std::string_view contentType) {
  WebRequest r(WebMethod::Post, std::move(url));
  r.state_->body = std::move(body);
  // An empty content type leaves the header out of the request's own list instead of storing a
  // blank value.
  if (!contentType.empty()) r.setHeader("Content-Type", contentType);
  return r;
}

WebRequest WebRequest::Put(std::string url, std::string body, std::string_view contentType) {
  WebRequest r(WebMethod::Put, std::move(url));
  r.state_->body = std::move(body);
  if (!contentType.empty()) r.setHeader("Content-Type", contentType);
  return r;
}

WebRequest::~WebRequest() { abort(); }

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    // The abort comes first because state_ is the only way from here to the old transfer. The
    // check against self keeps a self-move from aborting the request it should preserve.
    abort();
    state_ = std::move(other.state_);
  }
  return *this;
}

const WebRequestState& WebRequest::view() const noexcept { return state_ ? *state_ : EmptyState(); }

// The setters and send() all reach the state through here, which keeps the state fixed once a
// transfer may be reading it.
WebRequestState& WebRequest::editable() {
  assert(state_ && "a WebRequest made by WebRequest::Get, Post or Put is needed here, not an empty one");
  assert(!state_->sent && "a WebRequest is set up before send(); make a new one to send again");
  return *state_;
}

WebRequest& WebRequest::setHeader(std::string_view name, std::string_view value) {
  WebHeaders& headers = editable().headers;
  auto same = [&](const auto& h) { return ResponseHead::SameName(h.first, name); };
  auto it = std::find_if(headers.begin(), headers.end(), same);
  if (it != headers.end()) {
    // Replaces the value but keeps the first spelling of the name: setting "content-type" after
    // "Content-Type" leaves one entry, under the older name.
    it->second = std::string(value);
  } else {
    headers.emplace_back(std::string(name), std::string(value));
  }
  return *this;
}

WebRequest& WebRequest::downloadToFile(std::string path) {
  editable().filePath = std::move(path);
  return *this;
}

WebRequest& WebRequest::limitFileBytes(uint64_t maxBytes) {
  editable().maxFileBytes = maxBytes;
  return *this;
}

WebRequest& WebRequest::checkBeforeCommit(std::function<bool(const std::string&, std::string&)> check) {
  editable().fileCheck = std::move(check);
  return *this;
}

WebRequest& WebRequest::setTimeouts(const WebTimeouts& timeouts) {
  editable().timeouts = timeouts;
  return *this;
}

void WebRequest::send() {
  WebRequestState& s = editable();
  // Marked before the network is looked up, so a request that fails for want of one also counts as
  // sent and cannot be sent again.
  s.sent = true;
  if (Network* network = Network::Current()) {
    network->start(state_);
  } else {
    // The failure is reported through the request's result, like that of a transfer, so callers
    // have one place to look.
    s.end(WebResult::ConnectionError, "no network module is running (create an engine::Network next to the engine)");
  }
}

void WebRequest::abort() {
  if (state_ && state_->network) state_->network->abort(*state_);
}

bool WebRequest::isSent() const noexcept { return view().sent; }
bool WebRequest::isDone() const noexcept { return view().done; }
WebResult WebRequest::result() const noexcept { return view().result; }
const std::string& WebRequest::error() const noexcept { return view().error; }
long WebRequest::responseCode() const noexcept { return view().responseCode; }
const WebHeaders& WebRequest::responseHeaders() const noexcept { return view().responseHeaders; }
const std::string& WebRequest::text() const noexcept { return view().responseBody; }

// A view into the stored body, not a copy: it must not be used after the state is gone or its body
// has changed.
std::span<const std::byte> WebRequest::bytes() const noexcept {
  const std::string& body = view().responseBody;
  return std::as_bytes(std::span<const char>(body.data(), body.size()));
}

std::optional<std::string> WebRequest::responseHeader(std::string_view name) const {
  for (const auto& [key, value] : view().responseHeaders) {
    // The first match wins; to see every value of a repeated header, go through responseHeaders().
    if (ResponseHead::SameName(key, name)) return value;
  }
  return std::nullopt;
}

uint64_t WebRequest::bytesReceived() const noexcept { return view().bytesReceived; }

std::optional<uint64_t> WebRequest::bytesExpected() const noexcept {
  int64_t expected = view().bytesExpected;
  // Negative means the length is unknown, while 0 is a known length and is returned as such.
  if (expected < 0) return std::nullopt;
  return static_cast<uint64_t>(expected);
}

// A finished request reports 1 even when it failed, and a running one with an unknown or zero
// length reports 0. With 50 of 200 bytes received it gives 0.25; the cap holds it at 1 when more
// arrives than was expected.
float WebRequest::progress() const noexcept {
  const WebRequestState& s = view();
  if (s.done) return 1.0f;
  if (s.bytesExpected <= 0) return 0.0f;
  return std::min(
      1.0f, static_cast<float>(static_cast<double>(s.bytesReceived) / static_cast<double>(s.bytesExpected)));
}

const std::string& WebRequest::url() const noexcept { return view().url; }
WebMethod WebRequest::method() const noexcept { return view().method; }

bool WebRequest::await_ready() {
  // An unsent request is started here, so awaiting it is enough. If send() ends it at once,
  // isDone() is already true and the task goes on without suspending.
  if (state_ && !state_->sent) send();
  return isDone();
}

void WebRequest::await_suspend(Routine::Handle h) const {
  // The wait holds the shared state, not the request: the task may move or drop the request
  // (which aborts it and so ends the wait) without leaving the wait pointing at nothing.
  WaitUntil{[state = state_] { return !state || state->done; }}.await_suspend(h);
}

}  // namespace engine
