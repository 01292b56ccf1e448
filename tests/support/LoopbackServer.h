#pragma once
// An HTTP server on 127.0.0.1 for the network tests: routes are added to `http` before start(),
// it listens on a free port on a thread of its own and stops, bounded in time, when it goes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace test {

class LoopbackServer {
 public:
  /// No handler holds a connection longer than this, whatever the test does.
  static constexpr std::chrono::seconds kMaxHold{10};

  httplib::Server http;

  LoopbackServer() {
    // Connections the client keeps alive would otherwise hold a server thread for 5 s.
    http.set_keep_alive_timeout(1);
  }
  ~LoopbackServer() { stop(); }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void start() {
    port_ = http.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0) << "cannot bind a port on 127.0.0.1";
    thread_ = std::thread([this] { http.listen_after_bind(); });
    // stop() only ends a server that is already listening.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(http.is_running()) << "the loopback server did not start";
  }

  void stop() {
    release();
    if (thread_.joinable()) {
      http.stop();
      thread_.join();
    }
  }

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

  /// For handlers that stall on purpose: waits until release() (or stop()), or kMaxHold passed.
  void hold() {
    std::unique_lock lock(mutex_);
    releasedChanged_.wait_for(lock, kMaxHold, [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    releasedChanged_.notify_all();
  }

 private:
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable releasedChanged_;
  bool released_ = false;
};

}  // namespace test
