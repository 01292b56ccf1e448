#include "game/shell/ObjectInfo.h"

#include <algorithm>

#include "engine/assets/Template.h"
#include "game/shell/ObjectPool.h"

void ObjectInfo::FreeList::push_back(engine::GameObject* go) {
  if (count_ == slots_.size()) {
    // Full: unroll the ring into a larger buffer, oldest first.
    std::vector<engine::Weak<engine::GameObject>> grown(std::max<size_t>(8, slots_.size() * 2));
    for (size_t i = 0; i < count_; ++i) grown[i] = std::move(slots_[(head_ + i) % slots_.size()]);
    slots_ = std::move(grown);
    head_ = 0;
  }
  slots_[(head_ + count_) % slots_.size()] = go;
  ++count_;
}

engine::Weak<engine::GameObject> ObjectInfo::FreeList::pop_front() {
  if (count_ == 0) return {};
  engine::Weak<engine::GameObject> front = std::move(slots_[head_]);
  slots_[head_].reset();
  head_ = (head_ + 1) % slots_.size();
  --count_;
  return front;
}

engine::GameObject* ObjectInfo::Get() {
  while (!canUseList.empty()) {
    // Pooled objects are meant to live for the whole run; one destroyed while free is skipped.
    engine::GameObject* go = canUseList.pop_front().get();
    if (go && !go->destroying()) return go;
  }
  std::shared_ptr<const engine::Template> prefab = owner_->GetPrefab(path);
  if (!prefab) return nullptr;
  ++created;
  return engine::Instantiate(*prefab, &owner_->transform());
}

void ObjectInfo::Reclaim(engine::GameObject* go) {
  go->setActive(false);
  canUseList.push_back(go);
}
