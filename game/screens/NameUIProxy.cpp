#include "game/screens/NameUIProxy.h"


void NameUIProxy::OnUpdate(const engine::Transform& target) {}
void NameUIProxy::SetLevel(int level) {}
void NameUIProxy::SetExp(float percent) {}
void NameUIProxy::awake() {}
