/*
 * Reads and writes pass straight to the object's Transform; no pose is kept here, so the two
 * cannot disagree.
 */
#include "engine/core/Rigidbody.h"

#include "engine/core/Transform.h"

namespace engine {

Vector3 Rigidbody::position() const { return transform().position(); }

Quaternion Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::setRotation(Quaternion q) { transform().setRotation(q); }

void Rigidbody::MovePosition(Vector3 p) { transform().setPosition(p); }

}  // namespace engine
