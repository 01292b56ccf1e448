#include "game/world/fish/BoidsManager.h"


void BoidsManager::Init() {}
void BoidsManager::OnUpdate() {}
void BoidsManager::Spawn() {}
void BoidsManager::ControlBoids() {}
void BoidsManager::ControlSpawn() {}
void BoidsManager::ControlTarget() {}
void BoidsManager::RandomTargetPos() {}
void BoidsManager::RemoveBoid(Boid* boid) {}
void BoidsManager::awake() {}
