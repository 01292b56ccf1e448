#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/TypeRegistry.h"

namespace engine {

class Scene;
class Template;

struct TemplateComponent {
  const ComponentTypeInfo* type = nullptr;
  std::vector<std::pair<const FieldInfo*, Json>> fields;  // in file order
};

/// One object of a template. A node may instead copy another template ("instance") and
/// override its name, active flag, layer and placement, and add components and children.
struct TemplateNode {
  std::optional<std::string> name;
  std::optional<bool> active;
  std::optional<int> layer;
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  std::optional<Vector3> scale;
  std::vector<TemplateComponent> components;
  std::vector<TemplateNode> children;
  std::shared_ptr<const Template> instance;
};

/// A tree of objects with components and field values, read from a resources-folder file:
///   {"template": {"name": "Root", "active": true, "layer": 5,
///                 "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
///                 "components": [{"type": "Button", "interactable": true,
///                                 "target": {"child": "Panel/Icon"}}],
///                 "children": [ ...nodes... ]}}
/// Child references are paths from the template's root; asset references are resource paths.
class Template {
 public:
  std::string path;  // the resource path it was loaded from
  TemplateNode root;

  /// Parses and checks a template: JSON shape, known component types and fields, value types,
  /// child references. Null with `error` saying where and what on failure.
  static std::shared_ptr<Template> Parse(const std::string& path, std::string_view text, std::string& error);
};

/// Makes a copy of the template's object tree in the running scene, under `parent`. The whole
/// tree is built and its fields set before any of its creation hooks run.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
/// The same in a scene of its own (a picture that must stay out of the running scene); `parent`
/// must belong to that scene.
GameObject* Instantiate(const Template& t, Scene& scene, Transform* parent = nullptr);

/// Makes a scene from a template: the root's children become root objects of the scene, in
/// file order (which is the order their creation hooks run in). References in a scene template
/// start at those objects ("UIRoot/Normal").
std::vector<GameObject*> InstantiateScene(const Template& t);

}  // namespace engine
