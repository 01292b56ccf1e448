/*
 * Runs the engine for tests in fixed frames, with a reachability override where none was set, and
 * makes temporary folders.
 */
#include "support/TestHost.h"

#include <cmath>
#include <random>

#include "engine/net/Reachability.h"
#include "game/shell/ISingleton.h"

namespace test {

TestHost::TestHost(uint64_t seed, bool withNetwork)
    : ownsReachability_(!engine::Reachability::Override()),
      engine_(std::make_unique<engine::Engine>(engine::Engine::Config{seed})),
      network_(withNetwork ? std::make_unique<engine::Network>(*engine_) : nullptr) {
  if (ownsReachability_) engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
}

TestHost::~TestHost() {
  // The network was built on the engine, so it goes first.
  network_.reset();
  engine_.reset();
  ISingleton::DestroyAll();
  if (ownsReachability_) engine::Reachability::ClearOverride();
}

void TestHost::step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->frame(engine::HeadlessHost::kFrameSeconds);
}

void TestHost::stepSeconds(double seconds) {
  // Without the 1e-9, a quotient rounded just above 30 would run 31 frames for 0.5 s.
  step(static_cast<int>(std::ceil(seconds / engine::HeadlessHost::kFrameSeconds - 1e-9)));
}

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() / ("sharkarena-test-" + std::to_string(rd()));
    // False means the folder already exists, so another number is drawn; other errors throw.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace test
