#include "game/world/CameraCtrl.h"


void CameraCtrl::InitCamera(engine::Transform* follow, engine::Transform* lookat, int id) {}
void CameraCtrl::ActiveCamera(int id) {}
void CameraCtrl::SetDistance(int id, float value) {}
engine::Vector2 CameraCtrl::CameraSize() const { return {}; }
