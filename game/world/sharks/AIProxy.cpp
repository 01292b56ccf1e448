#include "game/world/sharks/AIProxy.h"


engine::Animator* AIProxy::_Anim() const { return {}; }
void AIProxy::OnUpdate() {}
void AIProxy::Attack(Boid* boid) {}
void AIProxy::IncreaseExp(int exp) {}
void AIProxy::Poison() {}
void AIProxy::ShowBlood() {}
void AIProxy::Die() {}
void AIProxy::ResetResource() {}
void AIProxy::AIAutoIncreaseExp() {}
void AIProxy::ShowNameAI() {}
void AIProxy::Move() {}
void AIProxy::CheckTargetDie() {}
void AIProxy::CheckPlayerDie() {}
void AIProxy::DieEfx() {}
void AIProxy::RandomSmallFishPos() {}
void AIProxy::awake() {}
void AIProxy::Init(engine::Vector3, engine::Color, std::shared_ptr<const engine::Texture>, const std::string&) {}
