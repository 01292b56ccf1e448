#include "game/screens/NameAIUIProxy.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"

void NameAIUIProxy::awake() {
  rectTrf = dynamic_cast<engine::RectTransform*>(&transform());
  if (engine::Text* label = nameTxt.get()) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&label->transform())) nameHome_ = rect->anchoredPosition;
  }
}

void NameAIUIProxy::Init(engine::Color color, const std::string& name) {
  // Added when the match is set up, not when the marker first shows in play: adding may grow
  // the engine's list.
  if (!preparing_ && engine::Engine::Exists()) {
    engine::Engine::Get().addDrawPreparer(this);
    preparing_ = true;
  }
  if (!sharkProxy) sharkProxy = SharkCtrl::Instance()->_SharkProxy;
  if (engine::Image* image = img.get()) image->color = color;
  if (engine::Text* label = nameTxt.get()) {
    label->color = color;
    label->text = name;
  }
}

NameAIUIProxy::~NameAIUIProxy() {
  if (preparing_ && engine::Engine::Exists()) engine::Engine::Get().removeDrawPreparer(this);
}

void NameAIUIProxy::OnUpdate(const engine::Transform& target) {
  Aim(target);
  ApplyAim();
}

void NameAIUIProxy::Aim(const engine::Transform& target) {
  SharkProxy* shark = sharkProxy.get();
  if (!shark) return;
  const engine::Vector3 d = (target.position() - shark->transform().position()).normalized();
  placeDir_ = d;
  placePending_ = true;
  if (d.sqrMagnitude() > 0.0001f) {
    turnDir_ = d;
    turnPending_ = true;
  }
}

void NameAIUIProxy::ApplyAim() {
  if (turnPending_) {
    // A turn about z: the sharks live in the plane z = 0, and a marker pointing left must stay
    // face up (a half turn about another axis would mirror its name).
    turnPending_ = false;
    const float degrees = std::atan2(turnDir_.y, turnDir_.x) * engine::Mathf::Rad2Deg;
    transform().setRotation(engine::Quaternion::Euler(0, 0, degrees));
  }
  if (!placePending_) return;
  placePending_ = false;
  float x = placeDir_.x * sizeY;
  const float y = placeDir_.y * sizeY;
  if (std::abs(x) > sizeX) x = std::copysign(sizeX, x);
  if (engine::RectTransform* rect = rectTrf.get()) rect->anchoredPosition = {x, y};
}
