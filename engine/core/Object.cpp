/*
 * Gives each object a unique id and a shared life flag.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
uint64_t nextObjectId = 1;
}

Object::Object() : life_(std::make_shared<detail::ObjectLife>()), id_(nextObjectId++) {}

Object::~Object() { life_->alive = false; }

}  // namespace engine
