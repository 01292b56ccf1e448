#include "game/world/sharks/SkinProxy.h"

#include <array>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/MaterialTweens.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/shell/ObjectPool.h"
#include "game/world/sharks/AICtrl.h"

namespace {

// The accessory keys, built once so that dressing a skin builds no strings.
const std::array<std::string, SkinProxy::numberFashion>& FashionKeys() {
  static const std::array<std::string, SkinProxy::numberFashion> keys = [] {
    std::array<std::string, SkinProxy::numberFashion> k;
    for (int i = 0; i < SkinProxy::numberFashion; ++i)
      k[static_cast<size_t>(i)] = SkinProxy::fashionPath + std::to_string(i);
    return k;
  }();
  return keys;
}

}  // namespace

void SkinProxy::Init(const std::shared_ptr<const engine::Texture>& texture) {
  Revive(texture);

  engine::Transform& trf = transform();
  trf.setLocalPosition(engine::Vector3::zero());
  trf.setLocalEulerAngles(engine::Vector3::zero());
  trf.setLocalScale(engine::Vector3::one());

  // A skin dressed twice without a reset in between gives its old accessory back first.
  ResetResouces();
  const int k = engine::Random::Range(0, numberFashion);
  ObjectPool* pool = ObjectPool::Instance.get();
  engine::GameObject* fashion = pool ? pool->GetObj(FashionKeys()[static_cast<size_t>(k)]) : nullptr;
  if (!fashion) return;  // the pool has reported the missing template
  _fashion = fashion;
  engine::Transform* anchor = _fashionPos ? _fashionPos.get() : &trf;
  engine::Transform& f = fashion->transform();
  f.setParent(anchor, false);
  f.setLocalPosition({0, 0.4f, 0});
  f.setLocalEulerAngles(engine::Vector3::zero());
  f.setLocalScale(engine::Vector3::one());
  fashion->setActive(true);
}

void SkinProxy::Revive(const std::shared_ptr<const engine::Texture>& texture) {
  engine::MeshRenderer* renderer = _renderer.get();
  if (!renderer) {
    engine::Log::Error("SkinProxy without a renderer on " + gameObject().name);
    return;
  }
  // The shared living material stays untouched: the texture goes on this renderer's own copy.
  renderer->setMaterial(AICtrl::Instance()->_SharkDefaultMat());
  renderer->material().mainTexture = texture;
}

void SkinProxy::Poison() {
  engine::MeshRenderer* renderer = _renderer.get();
  if (!renderer) return;
  // Ten half-cycles of 0.075 s: 0.75 s, ending on the colour the flash started from.
  engine::MaterialTweens::ColorTo(*renderer, colorKey, engine::Color::red(), 0.075f)
      .setLoops(10, engine::LoopType::Yoyo)
      .setUnscaled();
}

void SkinProxy::ResetResouces() {
  engine::GameObject* fashion = _fashion.get();
  _fashion.reset();
  if (!fashion) return;
  if (ObjectPool* pool = ObjectPool::Instance.get()) pool->Reclaim(fashion);
}
