#pragma once
#include <string>

namespace Quellio::Lumakit::Core {

/// The mediation SDK's settings, the configuration asset "mediation". The application keys are
/// settings of the game's build: they are handed to the SDK and never written to a log.
struct MediationConfiguration {
  std::string appKeyIos;      // carried, not read
  std::string appKeyAndroid;  // the key the SDK is initialised with, on every platform
  bool consent = false;       // carried, not read: consent is always given
  bool validIntegration = true;
  bool debugAdapters = true;
  bool pauseGameSound = true;  // an open ad stops the game clock and the sound

  [[nodiscard]] const std::string& GetKey() const noexcept { return appKeyAndroid; }
};

}  // namespace Quellio::Lumakit::Core
