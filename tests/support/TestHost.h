#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/net/Network.h"
#include "engine/platform/HeadlessHost.h"

namespace test {

/// A running engine on the virtual clock, for tests that step the real loop frame by frame,
/// with its network module polled each frame. Plain singletons are deleted with it, so several
/// hosts may run one after another. The machine running the tests may have no network at all,
/// and the ad stand-in fills nothing offline: unless a test already chose a reachability, the
/// host reports a local network for its lifetime (tests of offline play set their own).
class TestHost {
 public:
  /// `withNetwork` false leaves the network module to the test (only one may exist).
  explicit TestHost(uint64_t seed = 1, bool withNetwork = true);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }

  /// Runs `frames` frames of 1/60 s.
  void step(int frames = 1);
  /// Runs frames until at least `seconds` of unscaled time have passed.
  void stepSeconds(double seconds);

 private:
  bool ownsReachability_ = false;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::Network> network_;
};

/// A fresh folder removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace test
