#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "game/shell/BroadcastCallBack.h"
#include "game/shell/SingletonComponent.h"

class AIProxy;
class LevelCtrl;
class RankCtrl;

/// The AI sharks' controller: sets up the rivals for each match (six unless AISettings says), advances them every
/// physics step of play, puts them back on their grid after a revive and returns them to the
/// pool at reset.
class AICtrl : public SingletonComponent<AICtrl> {
 public:
  static constexpr const char* aiPath = "Gameplay/AI";
  static const std::array<const char*, 129> _name;

  std::vector<engine::Color> _nameColors;
  std::vector<std::shared_ptr<const engine::Texture>> _textureSharks;
  std::shared_ptr<const engine::Material> _sharkDefaultMat;
  std::shared_ptr<const engine::Material> _sharkDieMat;
  /// The AI sharks of the current match, in creation order (pooled, never destroyed in a run).
  std::vector<AIProxy*> _AIProxies;
  engine::Weak<LevelCtrl> _levelCtrl;
  engine::Weak<RankCtrl> _rankCtrl;
  /// The AI shark that ate the player most recently.
  engine::Weak<AIProxy> _AIKillPlayer;
  /// The player was eaten in the current physics step: the match is over, and a second shark
  /// within reach in the same step does not eat it (nor end the match) again.
  bool _playerEaten = false;
  /// After a revive, no AI shark is put back nearer the player than this (units): more than an AI
  /// shark (20 units a second) and the player's shark (30) close in half a second, plus the
  /// reach of a bite (1.5), so that a revived player has time to see a shark and turn away.
  float reviveClearance = 27;

  [[nodiscard]] const std::shared_ptr<const engine::Material>& _SharkDefaultMat() const noexcept {
    return _sharkDefaultMat;
  }
  [[nodiscard]] const std::shared_ptr<const engine::Material>& _SharkDieMat() const noexcept { return _sharkDieMat; }
  [[nodiscard]] const std::vector<std::shared_ptr<const engine::Texture>>& _TextureSharks() const noexcept {
    return _textureSharks;
  }
  [[nodiscard]] const std::vector<engine::Color>& _NameColor() const noexcept { return _nameColors; }

  /// The AI sharks' plane positions, in list order, read once a frame: every school's steering
  /// step of the frame shares them (no shark moves during the fish pass, which runs after the
  /// physics steps).
  [[nodiscard]] const std::vector<engine::Vector2>& _PlanePositions();

  /// Called by Launch every physics step while the match is in Play, after the player's shark.
  void OnUpdate();
  void Init(const MsgArgs& objs);
  void Continue(const MsgArgs& objs);
  void ResetResource(const MsgArgs& objs);
  /// Where the i-th of a match's `sharks` AI sharks starts, in the arena `limit`, by its
  /// template's cells.
  [[nodiscard]] static engine::Vector3 SpawnCell(const AIProxy& ai, const engine::Rect& limit, int i, int sharks);

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  bool shortSettingsReported_ = false;
  std::vector<int> drawnNames_;  // the names table entries of this match's sharks, in order
  std::vector<engine::Vector2> planePositions_;
  /// The frame whose positions planePositions_ holds (-1: none, read afresh).
  int planePositionsFrame_ = -1;
};
