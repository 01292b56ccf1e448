/*
 * Registers the match world's component classes, and the AISettings config, with the engine's type
 * registry under string names. A class with values to be set by name also passes a lambda that
 * pairs field names with member pointers; the others pass a name alone. Both kinds of school share
 * one template for their list. State worked out at run time, such as a level's chunk list or a
 * fish's velocity, is left out of the lists.
 */
#include "game/world/WorldTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/VirtualCamera.h"
#include "game/world/CameraCtrl.h"
#include "game/world/LevelCtrl.h"
#include "game/world/LevelProxy.h"
#include "game/world/TimeCtrl.h"
#include "game/world/fish/Boid.h"
#include "game/world/fish/BoidStatitics.h"
#include "game/world/fish/BoidsChunk.h"
#include "game/world/fish/BoidsManager.h"
#include "game/world/fish/PoisionBoidsManager.h"
#include "game/world/fish/StarRenderer.h"
#include "game/world/sharks/AICtrl.h"
#include "game/world/sharks/AIProxy.h"
#include "game/world/sharks/AISettings.h"
#include "game/world/sharks/EfxAutoHide.h"
#include "game/world/sharks/KillProxy.h"
#include "game/world/sharks/RankCtrl.h"
#include "game/world/sharks/SharkCtrl.h"
#include "game/world/sharks/SharkProxy.h"
#include "game/world/sharks/SharkStatistics.h"
#include "game/world/sharks/SkinProxy.h"

namespace {

// A template because binders are typed by class: those of BoidsManager and PoisionBoidsManager are
// different types. A setting added here reaches both kinds of school.
template <class T>
void BindSchool(engine::FieldBinder<T>& b) {
  // maxBois is tested before a batch, not within it, and maxSpawn is an exclusive bound: with 10
  // and 5, a school of 9 may gain 4 and reach 13. widthSpawn and heightSpawn are half extents, so
  // a width of 20 spans 40 units. intervalRdTarget varies by one either way: 5 gives waits of 4 to
  // 6. target and spawnPos may stay unset, as awake then finds or makes the markers.
  b.field("target", &T::target)
      .field("NeighborDistance", &T::NeighborDistance)
      .field("MaxVelocty", &T::MaxVelocty)
      .field("MaxRotationAngle", &T::MaxRotationAngle)
      .field("SeekWeighs", &T::SeekWeighs)
      .field("AlignmentWeighs", &T::AlignmentWeighs)
      .field("SeparationWeight", &T::SeparationWeight)
      .field("Speed", &T::Speed)
      .field("maxBois", &T::maxBois)
      .field("minSpawn", &T::minSpawn)
      .field("maxSpawn", &T::maxSpawn)
      .field("intervalSpawn", &T::intervalSpawn)
      .field("spawnPos", &T::spawnPos)
      .field("widthSpawn", &T::widthSpawn)
      .field("heightSpawn", &T::heightSpawn)
      .field("intervalRdTarget", &T::intervalRdTarget);
}

}  // namespace

// The strings are written apart from the C++ names, so renaming a class or member leaves its key
// as it was.
void RegisterWorldTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<LevelCtrl>("LevelCtrl");
  // map may stay unset: Init then skips the sideways shift. limit is the arena whose edge decides
  // which fish are drawn.
  TypeRegistry::RegisterComponent<LevelProxy>("LevelProxy", [](FieldBinder<LevelProxy>& b) {
    b.field("limit", &LevelProxy::limit).field("map", &LevelProxy::map);
  });
  TypeRegistry::RegisterComponent<TimeCtrl>("TimeCtrl",
                                            [](FieldBinder<TimeCtrl>& b) { b.field("_duration", &TimeCtrl::_duration); });
  TypeRegistry::RegisterComponent<CameraCtrl>("CameraCtrl", [](FieldBinder<CameraCtrl>& b) {
    b.field("vCams", &CameraCtrl::vCams).field("_main", &CameraCtrl::_main);
  });

  // Boid::Init overwrites this value with a draw from 1 to 4 at each spawn, so a bound number
  // lasts only until then.
  TypeRegistry::RegisterComponent<BoidStatitics>("BoidStatitics",
                                                 [](FieldBinder<BoidStatitics>& b) { b.field("_exp", &BoidStatitics::_exp); });
  TypeRegistry::RegisterComponent<StarRenderer>(
      "StarRenderer", [](FieldBinder<StarRenderer>& b) { b.field("_renderers", &StarRenderer::_renderers); });
  // A fish with no _starRenderer counts as drawn everywhere, so it can be eaten even past the
  // arena's edge.
  TypeRegistry::RegisterComponent<Boid>("Boid",
                                        [](FieldBinder<Boid>& b) { b.field("_starRenderer", &Boid::_starRenderer); });
  TypeRegistry::RegisterComponent<BoidsChunk>("BoidsChunk");
  TypeRegistry::RegisterComponent<BoidsManager>("BoidsManager", [](FieldBinder<BoidsManager>& b) { BindSchool(b); });
  TypeRegistry::RegisterComponent<PoisionBoidsManager>("PoisionBoidsManager",
                                                       [](FieldBinder<PoisionBoidsManager>& b) { BindSchool(b); });

  TypeRegistry::RegisterComponent<SharkStatistics>("SharkStatistics", [](FieldBinder<SharkStatistics>& b) {
    b.field("_NameColor", &SharkStatistics::_NameColor).field("_isAi", &SharkStatistics::_isAi);
  });
  TypeRegistry::RegisterComponent<RankCtrl>("RankCtrl");
  TypeRegistry::RegisterComponent<SharkCtrl>("SharkCtrl");
  TypeRegistry::RegisterComponent<SharkProxy>("SharkProxy", [](FieldBinder<SharkProxy>& b) {
    b.field("_statictis", &SharkProxy::_statictis)
        .field("_rig", &SharkProxy::_rig)
        .field("_anim", &SharkProxy::_anim)
        .field("_renderer", &SharkProxy::_renderer)
        .field("_namePos", &SharkProxy::_namePos)
        .field("_bloodPos", &SharkProxy::_bloodPos)
        .field("_speed", &SharkProxy::_speed)
        .field("_speedRot", &SharkProxy::_speedRot)
        .field("startPosition", &SharkProxy::startPosition);
  });
  TypeRegistry::RegisterComponent<EfxAutoHide>("EfxAutoHide",
                                               [](FieldBinder<EfxAutoHide>& b) { b.field("time", &EfxAutoHide::time); });
  TypeRegistry::RegisterComponent<KillProxy>("KillProxy");
  // A config, not a component: schools reach it through AISettings::Load() and reserve room for
  // count sharks plus the player, so 6 gives 7.
  TypeRegistry::RegisterConfig<AISettings>("AISettings",
                                           [](FieldBinder<AISettings>& b) { b.field("count", &AISettings::count); });
  TypeRegistry::RegisterComponent<AICtrl>("AICtrl", [](FieldBinder<AICtrl>& b) {
    b.field("_nameColors", &AICtrl::_nameColors)
        .field("_textureSharks", &AICtrl::_textureSharks)
        .field("_sharkDefaultMat", &AICtrl::_sharkDefaultMat)
        .field("_sharkDieMat", &AICtrl::_sharkDieMat)
        .field("reviveClearance", &AICtrl::reviveClearance);
  });
  TypeRegistry::RegisterComponent<AIProxy>("AIProxy", [](FieldBinder<AIProxy>& b) {
    b.field("_speed", &AIProxy::_speed)
        .field("_speedRot", &AIProxy::_speedRot)
        .field("_statictis", &AIProxy::_statictis)
        .field("_centerTrf", &AIProxy::_centerTrf)
        .field("firstGainAfter", &AIProxy::firstGainAfter)
        .field("firstGainExp", &AIProxy::firstGainExp)
        .field("gainEvery", &AIProxy::gainEvery)
        .field("gainExp", &AIProxy::gainExp)
        .field("killMargin", &AIProxy::killMargin)
        .field("spawnCells", &AIProxy::spawnCells);
  });
  // SharkProxy has a _renderer key too; each binder is typed by its own class, so the two entries
  // are independent.
  TypeRegistry::RegisterComponent<SkinProxy>("SkinProxy", [](FieldBinder<SkinProxy>& b) {
    b.field("_renderer", &SkinProxy::_renderer)
        .field("_animator", &SkinProxy::_animator)
        .field("_fashionPos", &SkinProxy::_fashionPos);
  });
}
