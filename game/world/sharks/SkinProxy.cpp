#include "game/world/sharks/SkinProxy.h"


void SkinProxy::Init(const std::shared_ptr<const engine::Texture>& texture) {}
void SkinProxy::Revive(const std::shared_ptr<const engine::Texture>& texture) {}
void SkinProxy::Poison() {}
void SkinProxy::ResetResouces() {}
