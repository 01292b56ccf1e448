#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

class SharkStatistics;
namespace engine {
class RectTransform;
class Text;
}  // namespace engine

/// One text row of a rank list: the live panel of the HUD and the result screen.
class RankUIProxy : public engine::Component {
 public:
  static constexpr std::array<const char*, 7> order{"1st", "2nd", "3rd", "4th", "5th", "6th", "7th"};
  static constexpr const char* formatStr = "{0} - {1}pts {2}";

  engine::Weak<engine::Text> _rankTxt;
  engine::Weak<engine::RectTransform> _rectTrf;
  float _originY = 0;

  /// Live panel row: place id + 1.
  void SetText(const SharkStatistics& statistic, int id);
  /// Result row: place from `order`; the row rises into place id x 0.15 s later.
  void SetText2(const SharkStatistics& statistic, int id);

 protected:
  void awake() override;

 private:
  void TakeRect();

  engine::Tween riseTw_;
};
