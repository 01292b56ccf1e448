/*
 * Shows a character handed in from outside: opening activates and animates it, closing hides it.
 */
#include "game/screens/UIWaiting.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/screens/UICharacterProxy.h"

void UIWaiting::InitCtrl() {
  BaseWindowWrapper<UIWaiting>::InitCtrl();
  playerPos = transform().find("waiting/playerPos");
  if (!playerPos) engine::Log::Error("UIWaiting: no object at waiting/playerPos");
}

void UIWaiting::OnOpen() {
  BaseWindowWrapper<UIWaiting>::OnOpen();
  if (!character) {
    engine::Log::Warning("UIWaiting opened without a character; get one from UIRootTwoD::SetCharacter first");
    return;
  }
  character->SetActive(true);
  character->PlayAnim();
}

void UIWaiting::OnClose() {
  BaseWindowWrapper<UIWaiting>::OnClose();
  // Hidden but not released: the pointer is kept, so the next opening can show the same character
  // again.
  if (character) character->SetActive(false);
}
