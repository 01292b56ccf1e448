/*
 * Lets callers raise subscription-offer events without knowing the class behind them: set the
 * fields through Context(), then call the matching method, which takes no arguments.
 */
#pragma once

namespace Quellio::Lumakit::Core {

class IAPContext;

/// The subscription-offer events; each reads the registered IAPContext.
class IIAPAnalytics {
 public:
  virtual ~IIAPAnalytics() = default;
  // May be null: IAPAnalytics returns the lookup result unchanged and checks it before use.
  [[nodiscard]] virtual IAPContext* Context() = 0;
  virtual void LogEvent_Sub_Cata_Show() = 0;
  virtual void LogEvent_Sub_Cata_Close() = 0;
  virtual void LogEvent_Sub_Artist_Click() = 0;
  virtual void LogEvent_Sub_Genre_Click() = 0;
  virtual void LogEvent_Sub_Cata_Button_Click() = 0;
  virtual void LogEvent_Sub_Offer_Show() = 0;
  virtual void LogEvent_Sub_Offer_Close() = 0;
  virtual void LogEvent_Sub_Offer_Click() = 0;
  virtual void LogEvent_Sub_Offer_Cancel() = 0;
  virtual void LogEvent_Sub_Success() = 0;
  virtual void LogEvent_Sub_Failed() = 0;
};

}  // namespace Quellio::Lumakit::Core
