#pragma once
// A running engine with the kit's outside world under the test's control: empty resources and
// persistent-storage folders of its own, stored preferences opened there, the platform chosen
// by the test, and the SDK stand-ins forgotten, as in a fresh process.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/net/Reachability.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Preferences.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/Development.h"
#include "sdk/attribution/Tracker.h"
#include "sdk/cloud/CloudAnalytics.h"
#include "sdk/cloud/CloudApp.h"
#include "sdk/mediation/Mediation.h"
#include "support/TestHost.h"

namespace kit_test {

namespace Core = Quellio::Lumakit::Core;

/// A registry that declares the services a test gives it instead of the kit's own.
class TableBootstrap : public Core::Bootstrap {
 public:
  static inline std::vector<Core::ServiceRegistration> rows;

 protected:
  [[nodiscard]] std::span<const Core::ServiceRegistration> DiscoverServices() const override { return rows; }
};

/// Short class names of the registered services, in registration order.
inline std::vector<std::string> ServiceNames(const Core::Bootstrap& registry) {
  std::vector<std::string> names;
  for (const auto& service : registry.services()) {
    if (engine::Object* object = service.get()) names.push_back(engine::ShortTypeName(typeid(*object)));
  }
  return names;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class KitHarness {
 public:
  explicit KitHarness(engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
    engine::Application::setPlatform(platform);
    engine::Application::setPersistentDataPath(storage.str());
    engine::Resources::SetPackagedFolder(resources.str());
    engine::Preferences::Open(storage.str());
    sdk::cloud::CloudApp::WaitForPendingChecks();
    sdk::cloud::CloudApp::Configure({});
    sdk::cloud::CloudAnalytics::Reset();
    sdk::attribution::Tracker::Reset();
    sdk::mediation::Mediation::Reset();
    // The machine running the tests may have no network at all; the kit's tests decide.
    engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Core::Development::isActiveLog = true;
    TableBootstrap::rows.clear();
  }

  ~KitHarness() {
    Settle();
    host_.reset();
    sdk::mediation::Mediation::Reset();  // its handlers point into the scene just destroyed
    engine::EventLog::Close();
    engine::Preferences::Close();
    engine::Resources::SetPackagedFolder("");
    engine::Application::setPersistentDataPath("");
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    engine::Reachability::ClearOverride();
  }

  KitHarness(const KitHarness&) = delete;
  KitHarness& operator=(const KitHarness&) = delete;

  void WriteResource(std::string_view relativeFile, std::string_view content) {
    std::filesystem::path file = resources.path() / relativeFile;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    engine::Resources::ClearCache();
  }

  void WriteAttributionConfig(std::string_view devKey = kDevKey, std::string_view appId = "id4242") {
    WriteResource("attribution.asset",
                  std::string("{\"config\": \"AttributionConfiguration\", \"devKey\": \"") +
                      std::string(devKey) + "\", \"appId\": \"" + std::string(appId) + "\"}");
  }

  [[nodiscard]] test::TestHost& host() { return *host_; }

  /// Ends the run and starts a new one on the same device: a new engine, the stored preferences
  /// read back from their file, the SDK stand-ins' memory forgotten (their files stay).
  void Restart() {
    Settle();
    host_.reset();
    engine::Preferences::Close();
    sdk::cloud::CloudAnalytics::Reset();
    sdk::attribution::Tracker::Reset();
    sdk::mediation::Mediation::Reset();
    engine::Preferences::Open(storage.str());
    host_ = std::make_unique<test::TestHost>();
  }

  /// The kit's registry on a new root object (its creation runs now).
  template <class Registry = Core::Bootstrap>
  Registry* CreateRegistry(std::string name = "Bootstrap") {
    return host().scene().createGameObject(std::move(name))->addComponent<Registry>();
  }

  /// Steps frames until `done` holds, letting the cloud SDK's thread report in between.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 120) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      sdk::cloud::CloudApp::WaitForPendingChecks();
      host().step();
    }
    return done();
  }

  static constexpr std::string_view kDevKey = "kit-test-dev-key-93f1c";

  test::TempDir storage;
  test::TempDir resources;
  engine::LogCapture log;

 private:
  // Work still on its way to the main thread lands now, not in the next test of the process.
  void Settle() {
    sdk::cloud::CloudApp::WaitForPendingChecks();
    host_->step(2);
  }

  std::unique_ptr<test::TestHost> host_ = std::make_unique<test::TestHost>();
};

}  // namespace kit_test
