#include "kit/core/AdsAnalytics.h"

#include <string>

#include "kit/core/AdsContext.h"
#include "kit/core/AnalyticsFanOut.h"
#include "kit/core/Bootstrap.h"

namespace Quellio::Lumakit::Core {

namespace {
// Without a registered context the events still go out, with every value empty. Made with the
// service rather than at its first event, which may come in the middle of a match.
const AdsContext& EmptyContext() {
  static const AdsContext empty;
  return empty;
}
}  // namespace

AdsAnalytics::AdsAnalytics() {
  param_.Reserve(8);  // the most an ads event carries
  (void)EmptyContext();
}

AdsContext* AdsAnalytics::Context() { return Bootstrap::GetService<AdsContext>(); }

void AdsAnalytics::LogAdsEvent(std::string_view eventName, AdsType type) {
  if (!AnalyticsAvailable()) return;

  const AdsContext* found = Context();
  const AdsContext& context = found ? *found : EmptyContext();

  AnalyticsParameters& param = param_;
  param.Clear();
  if (type == AdsType::FullScreen || type == AdsType::Video) {
    param.Add(std::string(AdsContext::SONG_ID), TextValue(context.SongId));
    param.Add(std::string(AdsContext::SONG_NAME), TextValue(context.SongName));
    param.Add(std::string(AdsContext::SCREEN), TextValue(context.Screen));
    param.Add(std::string(AdsContext::LEVEL), context.Level);
  }
  if (type == AdsType::Video) param.Add(std::string(AdsContext::TYPE), TextValue(context.Type));

  FanOut(eventName, param);
}

}  // namespace Quellio::Lumakit::Core
