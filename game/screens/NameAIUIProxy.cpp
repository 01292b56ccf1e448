#include "game/screens/NameAIUIProxy.h"


void NameAIUIProxy::Init(engine::Color color, const std::string& name) {}
void NameAIUIProxy::OnUpdate(const engine::Transform& target) {}
void NameAIUIProxy::awake() {}
