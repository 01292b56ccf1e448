/*
 * Turns template text into a checked tree of nodes, and such a tree into live objects. Both halves
 * work in two passes, because a reference may name an object that comes later in the file. Parsing
 * first reads the whole tree, loading the templates it copies, and then checks field values
 * against it. Building first creates the objects and their components while queuing the field
 * values, and then sets those fields. An activation batch around the build holds creation hooks
 * back until the fields are set.
 */
#include "engine/assets/Template.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The templates being parsed, outermost first. Parsing one loads the templates it copies, so a
// copy of any of these is a cycle that would recurse without end.
std::vector<std::string>& BeingParsed() {
  // One list for the whole process, without a lock, so nested parses see each other's entries and
  // parsing has to stay on one thread.
  static std::vector<std::string> paths;
  return paths;
}

// The root's path is empty, so its name never shows: "Panel" under the root stays "Panel", and
// "Icon" below it gives "Panel/Icon", the form child references use.
std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

class Parser {
 public:
  explicit Parser(std::string source) : source_(std::move(source)) {}

  // Fills `out` from one object and, by recursion, its children. The first problem ends the parse
  // with false and leaves `out` half filled, so the caller must drop the tree.
  bool node(const Json& j, TemplateNode& out, const std::string& where, std::string& error) {
    if (!j.is_object()) return fail(where, "an object must be a JSON object", error);
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const Json& v = it.value();
      std::string e;
      if (key == "name") {
        if (!v.is_string()) return fail(where, "\"name\" must be a text", error);
        out.name = v.get<std::string>();
      } else if (key == "active") {
        if (!v.is_boolean()) return fail(where, "\"active\" must be true or false", error);
        out.active = v.get<bool>();
      } else if (key == "layer") {
        if (!v.is_number_integer()) return fail(where, "\"layer\" must be a whole number", error);
        out.layer = v.get<int>();
      } else if (key == "position" || key == "scale") {
        Vector3 vec;
        if (!FloatsCodec<Vector3>::Parse(v, vec, e)) return fail(where, "\"" + key + "\": " + e, error);
        (key == "position" ? out.position : out.scale) = vec;
      } else if (key == "rotation") {
        Quaternion q;
        if (!FloatsCodec<Quaternion>::Parse(v, q, e)) return fail(where, "\"rotation\": " + e, error);
        out.rotation = q;
      } else if (key == "instance") {
        if (!v.is_string()) return fail(where, "\"instance\" must be a template path", error);
        std::string target = v.get<std::string>();
        const auto& open = BeingParsed();
        // This has to come before the load, which would parse the target. If A copies B and B
        // copies A, the list holds A and B while B is parsed, so B's "instance" of A is refused
        // here.
        if (target == source_ || std::find(open.begin(), open.end(), target) != open.end()) {
          return fail(where, "a template cannot contain itself", error);
        }
        out.instance = Resources::LoadTemplate(target);
        if (!out.instance) return fail(where, "missing template '" + target + "'", error);
      } else if (key != "components" && key != "children") {
        return fail(where, "unknown key \"" + key + "\"", error);
      }
    }
    std::string here = where;
    // Asked only after the loop, since keys may come in whatever order. A copy may go unnamed
    // because it falls back on the name of the template it copies.
    if (!out.instance && !out.name) return fail(where, "an object needs a \"name\"", error);
    if (j.contains("children")) {
      const Json& kids = j["children"];
      if (!kids.is_array()) return fail(where, "\"children\" must be a list", error);
      for (const Json& k : kids) {
        TemplateNode child;
        // Used only to say where an error is. The child is not checked yet, hence the type tests
        // before its name is read; an unnamed copy shows as "?".
        std::string childName = k.is_object() && k.contains("name") && k["name"].is_string()
                                    ? k["name"].get<std::string>()
                                    : "?";
        if (!node(k, child, JoinPath(where, childName), error)) return false;
        out.children.push_back(std::move(child));
      }
    }
    if (j.contains("components")) {
      const Json& comps = j["components"];
      if (!comps.is_array()) return fail(where, "\"components\" must be a list", error);
      for (const Json& c : comps) {
        TemplateComponent tc;
        if (!component(c, tc, where, error)) return false;
        out.components.push_back(std::move(tc));
      }
    }
    return true;
  }

  bool component(const Json& c, TemplateComponent& out, const std::string& where, std::string& error) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      return fail(where, "a component must be an object with a \"type\"", error);
    }
    std::string type = c["type"].get<std::string>();
    out.type = TypeRegistry::FindComponent(type);
    if (!out.type) return fail(where, "unknown component type '" + type + "'", error);
    for (auto it = c.begin(); it != c.end(); ++it) {
      // "type" picks the component type and is never looked up as a field, so a field registered
      // under that name could not be set from a template.
      if (it.key() == "type") continue;
      const FieldInfo* field = out.type->findField(it.key());
      if (!field) return fail(where, type + " has no field '" + it.key() + "'", error);
      // The value stays JSON, to be read afresh for each copy built. The field pointer is borrowed
      // from the registered type, which must stay in place as long as the template lives.
      out.fields.emplace_back(field, it.value());
    }
    return true;
  }

  bool fail(const std::string& where, const std::string& what, std::string& error) {
    error = where.empty() ? what : "at " + where + ": " + what;
    return false;
  }

 private:
  std::string source_;
};

// Checks field values against the finished tree, so that child references can be verified.
class TreeChecker : public CheckContext {
 public:
  explicit TreeChecker(const TemplateNode& root) : root_(root) {}

  // Walks down from the template's root, wherever the referring component sits. "Panel/Icon" looks
  // for "Panel" under the root, then "Icon" under that, and succeeds once nothing is left of the
  // path. An empty path or "." means the root itself.
  bool hasChild(std::string_view path) const override {
    if (path.empty() || path == ".") return true;
    const TemplateNode* node = &root_;
    while (!path.empty()) {
      size_t slash = path.find('/');
      std::string_view part = path.substr(0, slash);
      path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
      node = findChild(*node, part);
      if (!node) return false;
    }
    return true;
  }

  // Depth first, stopping at the first bad value. Copied templates are not entered: their
  // references start at their own root, so checking them against this one would be wrong.
  bool checkTree(const TemplateNode& node, const std::string& where, std::string& error) const {
    for (const TemplateComponent& c : node.components) {
      for (const auto& [field, value] : c.fields) {
        std::string e;
        if (!field->check(value, *this, e)) {
          error = (where.empty() ? "" : "at " + where + ": ") + c.type->name + "." + field->name + ": " + e;
          return false;
        }
      }
    }
    for (const TemplateNode& child : node.children) {
      if (!checkTree(child, JoinPath(where, EffectiveName(child)), error)) return false;
    }
    return true;
  }

  // The name the built object will have: the node's own, or else that of the copied template's
  // root, through as many copies of copies as there are.
  static std::string EffectiveName(const TemplateNode& n) {
    if (n.name) return *n.name;
    if (n.instance) return EffectiveName(n.instance->root);
    return "?";
  }

 private:
  // Children the node adds are searched before those of the template it copies, and the first of
  // several with the same name wins.
  static const TemplateNode* findChild(const TemplateNode& node, std::string_view name) {
    for (const TemplateNode& c : node.children) {
      if (EffectiveName(c) == name) return &c;
    }
    if (node.instance) return findChild(node.instance->root, name);
    return nullptr;
  }

  const TemplateNode& root_;
};

// Field values waiting for the tree to be complete. All three pointers are borrowed, from the
// scene, the template and the builder's contexts, and must hold until bindFields() has run.
struct PendingFields {
  Component* component;
  const TemplateComponent* declared;
  const BindContext* context;
};

// Builds the objects of a node and its children. `context` is what the node's field references
// are resolved against; a copied template gets a context of its own, rooted at its copy.
struct Builder {
  Scene& scene;
  // A deque, because adding at its end leaves earlier elements where they are. `pending` and the
  // running build() calls hold pointers to them, which a growing vector would break.
  std::deque<BindContext> contexts;
  std::vector<PendingFields> pending;

  // Returns the node's object. For a copy, the whole copied tree is built first, and this node's
  // overrides, components and children are then applied on top of it. A null `context` marks the
  // root of a template.
  GameObject* build(const TemplateNode& node, Transform* parent, const BindContext* context, const std::string& source) {
    GameObject* go;
    if (node.instance) {
      go = build(node.instance->root, parent, nullptr, node.instance->path);
    } else {
      go = scene.createGameObject(node.name.value_or("GameObject"), parent);
    }
    // Made once the object exists, since it is the context's root, and before the components and
    // children that use it.
    if (!context) {
      BindContext& own = contexts.emplace_back();
      own.root = go;
      own.source = source;
      context = &own;
    }
    // An unset value leaves what the copied template gave: a copy without "layer" keeps its layer,
    // while "active": false switches off an object the template left on.
    if (node.name) go->name = *node.name;
    if (node.layer) go->layer = *node.layer;
    Transform& t = go->transform();
    if (node.position) t.setLocalPosition(*node.position);
    if (node.rotation) t.setLocalRotation(*node.rotation);
    if (node.scale) t.setLocalScale(*node.scale);
    if (node.active) go->setActive(*node.active);

    for (const TemplateComponent& c : node.components) {
      Component* comp = c.type->add(*go);
      if (!c.fields.empty()) pending.push_back({comp, &c, context});
    }
    // Children added to a copy get this node's context, not the copy's, so their references start
    // at the root of the template that declares them.
    for (const TemplateNode& child : node.children) build(child, &go->transform(), context, source);
    return go;
  }

  // Runs once, after everything is built. A field that cannot be read is logged and the others are
  // still set, so a bad value does not stop the copy from being made.
  void bindFields() {
    for (const PendingFields& p : pending) {
      for (const auto& [field, value] : p.declared->fields) {
        std::string error;
        // The contexts live in this builder's own non-const deque, so casting the const away is
        // allowed; read() takes a mutable context.
        BindContext& ctx = const_cast<BindContext&>(*p.context);
        if (!field->read(p.component, value, ctx, error)) {
          Log::Error(fmt::format("Template {}: {}.{} on \"{}\": {}", ctx.source, p.declared->type->name, field->name,
                                 p.component->name(), error));
        }
        for (const std::string& item : ctx.skippedItems) {
          Log::Error(fmt::format("Template {}: {}.{} on \"{}\": {}; the list goes on without it", ctx.source,
                                 p.declared->type->name, field->name, p.component->name(), item));
        }
        // Many fields share a context, so without this the next field would report the same items
        // again.
        ctx.skippedItems.clear();
      }
    }
  }
};

}  // namespace

std::shared_ptr<Template> Template::Parse(const std::string& path, std::string_view text, std::string& error) {
  // The last argument turns exceptions off: bad syntax gives a discarded value, tested next.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return nullptr;
  }
  if (!j.is_object() || !j.contains("template")) {
    error = "no \"template\" root";
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->path = path;
  BeingParsed().push_back(path);
  // Takes the path off the list on every way out, failures included. An entry left behind would
  // make later copies of this template look like cycles.
  struct Done {
    ~Done() { BeingParsed().pop_back(); }
  } done;
  Parser parser(path);
  if (!parser.node(j["template"], t->root, "", error)) return nullptr;
  TreeChecker checker(t->root);
  if (!checker.checkTree(t->root, "", error)) return nullptr;
  return t;
}

GameObject* Instantiate(const Template& t, Transform* parent) { return Instantiate(t, Engine::Get().scene(), parent); }

GameObject* Instantiate(const Template& t, Scene& scene, Transform* parent) {
  // Opened before the first object is created and, being declared before the builder, closed after
  // it is gone.
  Scene::ActivationBatch batch(scene);
  Builder builder{scene, {}, {}};
  GameObject* root = builder.build(t.root, parent, nullptr, t.path);
  builder.bindFields();
  return root;  // the batch closes here: the copy's creation hooks run now, in creation order
}

// Of the root only its children are used: it gets no object, and its own name, placement and
// components have no effect.
std::vector<GameObject*> InstantiateScene(const Template& t) {
  Scene& scene = Engine::Get().scene();
  Scene::ActivationBatch batch(scene);
  Builder builder{scene, {}, {}};
  std::vector<GameObject*> roots;
  BindContext& context = builder.contexts.emplace_back();
  // Points at the vector itself, so it may grow while the objects are built. By the time fields
  // are bound it holds every root object, and the first can refer to the last.
  context.sceneRoots = &roots;
  context.source = t.path;
  // Passing the shared context keeps each child from becoming a reference root of its own;
  // templates copied below still get theirs.
  for (const TemplateNode& child : t.root.children) roots.push_back(builder.build(child, nullptr, &context, t.path));
  builder.bindFields();
  return roots;
}

}  // namespace engine
