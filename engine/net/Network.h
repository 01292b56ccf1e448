#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/Fwd.h"

namespace engine {

/// Runs the web requests: all transfers share one libcurl multi handle, which is moved on once a
/// frame, at the start of the frame, without ever waiting on the network. libcurl is loaded by
/// the first http(s) request, so a run that sends none never maps it; when it cannot be loaded,
/// every such request fails at once with a ConnectionError saying why. file:// addresses are
/// read without libcurl, at the first poll after they are sent. Registers itself with the engine for
/// its lifetime; create it after the engine and destroy it before. At most one exists at a time;
/// WebRequest::send finds it through Current(). Requests still running when it goes end as
/// aborted. Main thread only, like the loop that polls it.
class Network final : public FrameModule {
 public:
  explicit Network(Engine& engine);
  ~Network() override;
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  [[nodiscard]] static Network* Current() noexcept;

  void beginFrame() override { poll(); }
  /// Moves every transfer on as far as it can go without blocking and finishes those that ended.
  void poll();

  /// Sleeps until a transfer has something to move on (data, a connection, its end) or
  /// `seconds` passed; returns at once when none is in flight.
  void waitForActivity(double seconds);

  /// Transfers sent and not yet done.
  [[nodiscard]] size_t activeCount() const noexcept { return transfers_.size(); }
  /// Whether a poll now does what waiting could not: every transfer has ended, or one is due a
  /// check of its limits. A host on a virtual clock holds its frames back while this is false,
  /// so that the frames a run plays do not depend on how fast the network answers (transfers
  /// that end together are finished in one frame, as libcurl finishes local files).
  [[nodiscard]] bool readyToPoll() const;
  /// Replaying, for a host that cannot wait inside a frame (a page): false while a transfer that
  /// the next recorded frame finishes is still on its way, for up to a minute, after which the
  /// frame runs and fails it. Natively the frame itself waits for it: always true.
  [[nodiscard]] bool replayFrameReady();

  /// One running transfer; defined next to the libcurl code.
  struct Transfer;

 private:
  friend class WebRequest;

  void start(const std::shared_ptr<WebRequestState>& state);
  void abort(WebRequestState& state);
  void finish(Transfer& transfer, int curlCode);
  /// Reads a file:// transfer's file in full and ends it.
  void readLocal(Transfer& transfer);
  /// Notes the transfers libcurl has ended (in ended_).
  void takeEnded();
  /// Replaying: finishes the transfers the recording finished in this frame.
  void finishAsRecorded();
  void fail(Transfer& transfer, WebResult result, std::string error);

  Engine& engine_;
  void* multi_ = nullptr;  // CURLM*, made by the first request; opaque so that curl stays inside engine/net
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::vector<Transfer*> ended_;  // this poll's, in libcurl's order
  double replayWaitSince_ = 0;    // when replayFrameReady() began to hold a frame back (s, 0: not)
};

}  // namespace engine
