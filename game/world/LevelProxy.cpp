#include "game/world/LevelProxy.h"


void LevelProxy::Init() {}
void LevelProxy::OnUpdate() {}
void LevelProxy::ResetResource() {}
void LevelProxy::awake() {}
