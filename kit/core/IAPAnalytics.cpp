/*
 * Sends each subscription-offer event as a name plus a short list of parameter keys. The public
 * log methods forward to LogOfferEvent, which fetches the context, turns each key into a value
 * through ValueOf and passes the filled parameters to FanOut. The context is read at the moment of
 * the call, so its fields have to be set beforehand.
 */
#include "kit/core/IAPAnalytics.h"

#include <cassert>
#include <string>

#include "kit/core/AnalyticsFanOut.h"
#include "kit/core/Bootstrap.h"
#include "kit/core/IAPContext.h"

namespace Quellio::Lumakit::Core {

namespace {

constexpr std::string_view kScreen = "screen";
constexpr std::string_view kTime = "time";
constexpr std::string_view kName = "name";
constexpr std::string_view kCount = "count";
constexpr std::string_view kTransactionId = "transactionId";
constexpr std::string_view kProductId = "productId";
constexpr std::string_view kPrice = "price";
constexpr std::string_view kCurrency = "currency";
constexpr std::string_view kReason = "reason";

// Maps a parameter key to the context field it reports, comparing by text; a new key needs a line
// here as well as a constant above.
AnalyticsValue ValueOf(const IAPContext& c, std::string_view key) {
  if (key == kScreen) return TextValue(c.Screen);
  if (key == kTime) return c.Time;
  if (key == kName) return TextValue(c.Name);
  if (key == kCount) return c.Count;
  if (key == kTransactionId) return TextValue(c.TransactionId);
  if (key == kProductId) return TextValue(c.ProductId);
  if (key == kPrice) return TextValue(c.Price);
  if (key == kCurrency) return TextValue(c.Currency);
  if (key == kReason) return TextValue(c.Reason);
  // With NDEBUG defined the assert vanishes, and an unknown key is sent with a value-initialized
  // AnalyticsValue.
  assert(false && "IAPAnalytics: a parameter key without a context property");
  return {};
}

}  // namespace

IAPContext* IAPAnalytics::Context() { return Bootstrap::GetService<IAPContext>(); }

void IAPAnalytics::LogOfferEvent(std::string_view eventName, std::initializer_list<std::string_view> keys) {
  // Used when no context is registered, so the event still goes out, with Count and Time 0 and the
  // texts unset.
  static const IAPContext kEmpty;
  const IAPContext* found = Context();
  const IAPContext& context = found ? *found : kEmpty;
  AnalyticsParameters param;
  // For sub_cata_close with Screen "shop" and Time 12, the loop adds screen from "shop" and time
  // from 12.
  for (std::string_view key : keys) param.Add(std::string(key), ValueOf(context, key));
  FanOut(eventName, param);
}

void IAPAnalytics::LogEvent_Sub_Cata_Show() { LogOfferEvent(EVENT_SUB_CATA_SHOW, {kScreen}); }
void IAPAnalytics::LogEvent_Sub_Cata_Close() { LogOfferEvent(EVENT_SUB_CATA_CLOSE, {kScreen, kTime}); }
void IAPAnalytics::LogEvent_Sub_Artist_Click() { LogOfferEvent(EVENT_SUB_ARTIST_CLICK, {kName}); }
void IAPAnalytics::LogEvent_Sub_Genre_Click() { LogOfferEvent(EVENT_SUB_GENRE_CLICK, {kName}); }
void IAPAnalytics::LogEvent_Sub_Cata_Button_Click() { LogOfferEvent(EVENT_SUB_CATA_BUTTON_CLICK, {kName}); }
void IAPAnalytics::LogEvent_Sub_Offer_Show() { LogOfferEvent(EVENT_SUB_OFFER_SHOW, {kScreen, kCount}); }
void IAPAnalytics::LogEvent_Sub_Offer_Close() { LogOfferEvent(EVENT_SUB_OFFER_CLOSE, {kScreen, kTime}); }
void IAPAnalytics::LogEvent_Sub_Offer_Click() { LogOfferEvent(EVENT_SUB_OFFER_CLICK, {kScreen, kTime}); }
void IAPAnalytics::LogEvent_Sub_Offer_Cancel() { LogOfferEvent(EVENT_SUB_OFFER_CANCEL, {kScreen, kTime}); }
void IAPAnalytics::LogEvent_Sub_Success() {
  LogOfferEvent(EVENT_SUB_SUCCESS, {kTransactionId, kProductId, kPrice, kCurrency, kScreen});
}
void IAPAnalytics::LogEvent_Sub_Failed() {
  LogOfferEvent(EVENT_SUB_FAILED, {kTransactionId, kProductId, kPrice, kCurrency, kScreen, kReason});
}

}  // namespace Quellio::Lumakit::Core
