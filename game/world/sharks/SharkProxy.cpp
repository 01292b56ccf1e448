#include "game/world/sharks/SharkProxy.h"


void SharkProxy::Init() {}
void SharkProxy::OnUpdate() {}
void SharkProxy::Attack(Boid* boid) {}
void SharkProxy::SharkIncreasePoint(int exp) {}
void SharkProxy::Poison() {}
void SharkProxy::ShowBlood() {}
void SharkProxy::DieEfx() {}
void SharkProxy::Continue() {}
void SharkProxy::ResetResource() {}
void SharkProxy::CheckDieVsAi() {}
void SharkProxy::awake() {}
