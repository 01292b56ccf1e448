/*
 * Keeps a shark's level, experience and points for a match: Init resets them, Grow changes them,
 * and the size is derived from level and experience.
 */
#include "game/world/sharks/SharkStatistics.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "game/shell/LocalSave.h"

void SharkStatistics::Init(const std::string& name) {
  _Point = 0;
  _Level = 1;
  _Exp = 0;
  _Name = _isAi ? name : LocalSave::GetString(LocalSave::NameKey, LocalSave::NameDefault);
}

int SharkStatistics::NextExp() const { return static_cast<int>(std::ldexp(1.0, _Level + 3)); }

float SharkStatistics::PercentExp() const { return static_cast<float>(_Exp) / static_cast<float>(NextExp()); }

float SharkStatistics::CurSize() const { return static_cast<float>(_Level) * 0.2f + 1; }

float SharkStatistics::NextSize() const { return static_cast<float>(_Level + 1) * 0.2f + 1; }

int SharkStatistics::Compare(const SharkStatistics& statistic) const {
  if (_Point < statistic._Point) return -1;
  return _Point > statistic._Point ? 1 : 0;
}

float SharkStatistics::Grow(int e, bool* leveledUp) {
  _Exp += e;
  // A loss can empty the current level but never lowers _Level; _Point has no such floor.
  if (_Exp < 0) _Exp = 0;
  _Point += 10 * e;
  // The size follows the progress within the level, read before a level-up.
  float p = engine::Mathf::Clamp01(PercentExp());
  // At level 1 with 8 of 16 experience, p is 0.5 and the scale is 1.3, halfway from 1.2 to 1.4.
  float scale = engine::Mathf::Lerp(CurSize(), NextSize(), p);
  bool up = _Exp >= NextExp();
  if (up) {
    // Surplus experience is dropped, not carried into the next level.
    _Exp = 0;
    ++_Level;
  }
  if (leveledUp) *leveledUp = up;
  return scale;
}
