#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

class SharkStatistics;
namespace engine {
class Image;
class RectTransform;
struct Sprite;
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
  /// The row's box while it shows the player's own record, so that the player finds it at a
  /// glance; other records keep the box the row was made with. None: every row looks alike.
  std::shared_ptr<const engine::Sprite> _playerSprite;

  RankUIProxy();

  /// Live panel row: place id + 1.
  void SetText(const SharkStatistics& statistic, int id);
  /// Result row: place from `order`; the row rises into place id x 0.15 s later.
  void SetText2(const SharkStatistics& statistic, int id);

 protected:
  void awake() override;

 private:
  void TakeRect();
  /// Gives the row's box the player's look or its own, by whose record it shows.
  void MarkPlayer(const SharkStatistics& statistic);

  // What SetText last wrote, so that a row whose record, place, points and name are the same as
  // then is not formatted again (the live panel is refreshed after every gain of every shark,
  // and one gain changes one row at most, or two that swap places).
  const SharkStatistics* shownRecord_ = nullptr;
  int shownPlace_ = 0, shownPoints_ = 0;
  std::string shownName_;

  engine::Tween riseTw_;
  engine::Weak<engine::Image> box_;
  std::shared_ptr<const engine::Sprite> ownSprite_;
  bool boxTaken_ = false;
};
