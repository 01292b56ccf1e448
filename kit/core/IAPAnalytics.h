/*
 * Declares one log method per offer event, each without arguments because the event's data travels
 * in the shared IAPContext. The methods differ only in the event name and the keys they give to
 * LogOfferEvent, and the object keeps no event data of its own between calls.
 */
#pragma once
#include <initializer_list>
#include <string_view>

#include "engine/core/Object.h"
#include "kit/core/IIAPAnalytics.h"

namespace Quellio::Lumakit::Core {

/// Builds the subscription-offer events from the IAPContext and hands them to every analytics
/// backend. Declared for start-up, but has no start-up step.
class IAPAnalytics : public engine::Object, public IIAPAnalytics {
 public:
  static constexpr std::string_view EVENT_SUB_CATA_SHOW = "sub_cata_show";
  static constexpr std::string_view EVENT_SUB_CATA_CLOSE = "sub_cata_close";
  // The sent text carries "cata" although the constant's name does not; the backends receive the
  // text.
  static constexpr std::string_view EVENT_SUB_ARTIST_CLICK = "sub_cata_artist_click";
  static constexpr std::string_view EVENT_SUB_GENRE_CLICK = "sub_cata_genre_click";
  static constexpr std::string_view EVENT_SUB_CATA_BUTTON_CLICK = "sub_cata_button_click";
  static constexpr std::string_view EVENT_SUB_OFFER_SHOW = "sub_offer_show";
  static constexpr std::string_view EVENT_SUB_OFFER_CLOSE = "sub_offer_close";
  static constexpr std::string_view EVENT_SUB_OFFER_CLICK = "sub_offer_click";
  static constexpr std::string_view EVENT_SUB_OFFER_CANCEL = "sub_offer_cancel";
  static constexpr std::string_view EVENT_SUB_SUCCESS = "user_subscription";
  static constexpr std::string_view EVENT_SUB_FAILED = "user_subscription_failed";

  // Asks Bootstrap on each call, so nothing is cached here; callers must allow for null.
  [[nodiscard]] IAPContext* Context() override;

  void LogEvent_Sub_Cata_Show() override;
  void LogEvent_Sub_Cata_Close() override;
  void LogEvent_Sub_Artist_Click() override;
  void LogEvent_Sub_Genre_Click() override;
  void LogEvent_Sub_Cata_Button_Click() override;
  void LogEvent_Sub_Offer_Show() override;
  void LogEvent_Sub_Offer_Close() override;
  void LogEvent_Sub_Offer_Click() override;
  void LogEvent_Sub_Offer_Cancel() override;
  void LogEvent_Sub_Success() override;
  void LogEvent_Sub_Failed() override;

 private:
  // Adds one parameter per key; a key must be one that ValueOf knows.
  void LogOfferEvent(std::string_view eventName, std::initializer_list<std::string_view> keys);
};

}  // namespace Quellio::Lumakit::Core
