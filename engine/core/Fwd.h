/*
 * Declares core types so that headers can refer to them without including their definitions.
 */
#pragma once

namespace engine {
class Object;
class Component;
class GameObject;
class Transform;
class Scene;
class Engine;
template <class T>
class Weak;
}  // namespace engine
