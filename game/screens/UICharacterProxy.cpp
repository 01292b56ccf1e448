#include "game/screens/UICharacterProxy.h"

#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"

UICharacterProxy::UICharacterProxy(engine::GameObject* character, engine::Vector3 position) : go(character) {
  if (!character) return;
  character->transform().setPosition(position);
  anim = character->getComponent<engine::Animator>();
  character->setActive(false);
}

void UICharacterProxy::SetActive(bool isActive) {
  if (engine::GameObject* g = go.get()) g->setActive(isActive);
}

void UICharacterProxy::SetPos(engine::Vector3 position) {
  if (engine::GameObject* g = go.get()) g->transform().setPosition(position);
}

// Play always enters a state from its start, which is the reset the menu wants: a dance shown
// again begins at its first beat.
void UICharacterProxy::PlayAnim() {
  if (engine::Animator* a = anim.get()) a->Play("Dance");
}

void UICharacterProxy::SadAnim() {
  if (engine::Animator* a = anim.get()) a->Play("Sad");
}
