#pragma once
#include <string>

namespace Quellio::Lumakit::Core {

/// The attribution SDK's settings, the configuration asset "attribution". The key is a secret
/// of the game's build: it is handed to the SDK and never written to a log.
struct AttributionConfiguration {
  std::string devKey;  // the SDK's developer key
  std::string appId;   // the application's store identifier on iOS
};

}  // namespace Quellio::Lumakit::Core
