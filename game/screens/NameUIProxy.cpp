#include "game/screens/NameUIProxy.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/world/CameraCtrl.h"

void NameUIProxy::awake() {
  if (engine::Canvas* canvas = _canvas.get()) canvas->worldCamera = CameraCtrl::Instance()->_main;
  // A template cannot make an image "Filled" (its "type" key names the component), and the bar
  // only shows progress as a filled image.
  if (engine::Image* fill = _expFillImg.get()) fill->type = engine::Image::Type::Filled;
}

void NameUIProxy::OnUpdate(const engine::Transform& target) { transform().setPosition(target.position()); }

void NameUIProxy::SetLevel(int level) {
  engine::Text* label = _levelTxt.get();
  if (!label) return;
  fmt::memory_buffer text;
  fmt::format_to(std::back_inserter(text), "{}", level);
  std::string_view view(text.data(), text.size());
  if (label->text != view) label->text.assign(view);
}

void NameUIProxy::SetExp(float percent) {
  if (engine::Image* fill = _expFillImg.get()) fill->fillAmount = percent;
}
