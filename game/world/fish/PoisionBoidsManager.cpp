#include "game/world/fish/PoisionBoidsManager.h"


void PoisionBoidsManager::Spawn() {}
void PoisionBoidsManager::ControlBoids() {}
