#pragma once
#include <string_view>

namespace sdk::attribution {

/// What the attribution SDK calls back, on the main thread, with the texts it received.
class IConversionDataReceiver {
 public:
  virtual ~IConversionDataReceiver() = default;
  virtual void onConversionDataSuccess(std::string_view conversionData) = 0;
  virtual void onConversionDataFail(std::string_view error) = 0;
  virtual void onAppOpenAttribution(std::string_view attributionData) = 0;
  virtual void onAppOpenAttributionFailure(std::string_view error) = 0;
};

}  // namespace sdk::attribution
