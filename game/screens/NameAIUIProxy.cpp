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
  if (!sharkProxy) sharkProxy = SharkCtrl::Instance()->_SharkProxy;
  if (engine::Image* image = img.get()) image->color = color;
  if (engine::Text* label = nameTxt.get()) {
    label->color = color;
    label->text = name;
  }
}

void NameAIUIProxy::OnUpdate(const engine::Transform& target) {
  SharkProxy* shark = sharkProxy.get();
  if (!shark) return;
  const engine::Vector3 d = (target.position() - shark->transform().position()).normalized();
  if (d.sqrMagnitude() > 0.0001f) {
    // A turn about z: the sharks live in the plane z = 0, and a marker pointing left must stay
    // face up (a half turn about another axis would mirror its name).
    const float degrees = std::atan2(d.y, d.x) * engine::Mathf::Rad2Deg;
    transform().setRotation(engine::Quaternion::Euler(0, 0, degrees));
  }
  float x = d.x * sizeY;
  const float y = d.y * sizeY;
  if (std::abs(x) > sizeX) x = std::copysign(sizeX, x);
  if (engine::RectTransform* rect = rectTrf.get()) rect->anchoredPosition = {x, y};
}
