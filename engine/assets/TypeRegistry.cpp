/*
 * Keeps the program-wide tables of component and configuration types and finds entries by name or
 * by C++ type. Registering moves a record onto the heap and indexes it in two maps; lookups return
 * pointers into those records, which stay valid because nothing is ever removed. The tables have
 * no lock, so registering must not overlap with other calls.
 */
#include "engine/assets/TypeRegistry.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {
// The vectors own the records through unique_ptr, so their growth never moves a record the maps
// point to. std::less<> lets a string_view be looked up without building a std::string.
struct Tables {
  std::vector<std::unique_ptr<ComponentTypeInfo>> components;
  std::vector<std::unique_ptr<ConfigTypeInfo>> configs;
  std::map<std::string, ComponentTypeInfo*, std::less<>> componentsByName;
  std::map<std::type_index, ComponentTypeInfo*> componentsByType;
  std::map<std::string, ConfigTypeInfo*, std::less<>> configsByName;
  std::map<std::type_index, ConfigTypeInfo*> configsByType;
};
// Built on the first call, so a type may register during static initialization.
Tables& T() {
  static Tables tables;
  return tables;
}

template <class Info>
const FieldInfo* FindIn(const std::vector<FieldInfo>& fields, std::string_view name) {
  for (const FieldInfo& f : fields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}
}  // namespace

const FieldInfo* ComponentTypeInfo::findField(std::string_view fieldName) const {
  return FindIn<ComponentTypeInfo>(fields, fieldName);
}

const FieldInfo* ConfigTypeInfo::findField(std::string_view fieldName) const {
  return FindIn<ConfigTypeInfo>(fields, fieldName);
}

void TypeRegistry::AddComponent(ComponentTypeInfo info) {
  Tables& t = T();
  if (t.componentsByName.count(info.name)) return;  // registering twice keeps the first
  t.components.push_back(std::make_unique<ComponentTypeInfo>(std::move(info)));
  ComponentTypeInfo* p = t.components.back().get();
  t.componentsByName[p->name] = p;
  // emplace keeps an existing entry: a type registered as "A" and then "B" is found under both
  // names, but by type it gives the "A" record.
  t.componentsByType.emplace(p->type, p);
}

void TypeRegistry::AddConfig(ConfigTypeInfo info) {
  Tables& t = T();
  if (t.configsByName.count(info.name)) return;
  t.configs.push_back(std::make_unique<ConfigTypeInfo>(std::move(info)));
  ConfigTypeInfo* p = t.configs.back().get();
  t.configsByName[p->name] = p;
  t.configsByType.emplace(p->type, p);
}

const ComponentTypeInfo* TypeRegistry::FindComponent(std::string_view name) {
  auto it = T().componentsByName.find(name);
  return it == T().componentsByName.end() ? nullptr : it->second;
}

const ComponentTypeInfo* TypeRegistry::FindComponent(std::type_index type) {
  auto it = T().componentsByType.find(type);
  return it == T().componentsByType.end() ? nullptr : it->second;
}

const ConfigTypeInfo* TypeRegistry::FindConfig(std::string_view name) {
  auto it = T().configsByName.find(name);
  return it == T().configsByName.end() ? nullptr : it->second;
}

const ConfigTypeInfo* TypeRegistry::FindConfig(std::type_index type) {
  auto it = T().configsByType.find(type);
  return it == T().configsByType.end() ? nullptr : it->second;
}

// Component types are searched before configuration types. The empty list is static because a
// reference to it is returned.
const std::vector<FieldInfo>& TypeRegistry::FieldsOf(std::type_index type) {
  static const std::vector<FieldInfo> none;
  if (const ComponentTypeInfo* c = FindComponent(type)) return c->fields;
  if (const ConfigTypeInfo* c = FindConfig(type)) return c->fields;
  return none;
}

}  // namespace engine
