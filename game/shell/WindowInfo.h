#pragma once
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "game/shell/WindowTypes.h"

/// A window's static settings, set in its template: layer, group, animations, mask, backdrop.
class WindowInfo : public engine::Component {
 public:
  WindowType windowType = WindowType::Normal;
  OpenAnimType animType = OpenAnimType::None;
  OpenAnimType closeAnimType = OpenAnimType::None;
  float animTime = 0.3f;
  bool closeOnEmpty = false;
  bool mask = false;
  engine::Vector3 defaultPos;
  engine::Vector3 openPos;
  int group = 0;
};
