/*
 * Ties the names that templates use for the result screen and the smaller windows to their C++
 * classes, and template keys to public members. The names and keys are plain strings, so renaming
 * one here also means changing the templates that use it. RegisterScreenTypes calls this function
 * last, so both lists are filled by one call.
 */
#include "game/screens/ResultScreenTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/screens/RankUIProxy.h"
#include "game/screens/UILoading.h"
#include "game/screens/UILose.h"
#include "game/screens/UIName.h"
#include "game/screens/UIPopup.h"
#include "game/screens/UISetting.h"
#include "game/screens/UISkin.h"
#include "game/screens/UIWaiting.h"
#include "game/screens/UIWin.h"

void RegisterResultScreenTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<UIWin>("UIWin", [](FieldBinder<UIWin>& b) {
    // The rows in _rankUIs are RankUIProxy components, which RegisterScreenTypes registers because
    // the live panel uses them too.
    b.field("_homeBtn", &UIWin::_homeBtn)
        .field("_saveReplayBtn", &UIWin::_saveReplayBtn)
        .field("_saveReplayTxt", &UIWin::_saveReplayTxt)
        .field("_titleTxt", &UIWin::_titleTxt)
        .field("_rankUIs", &UIWin::_rankUIs);
  });
  TypeRegistry::RegisterComponent<UILose>("UILose", [](FieldBinder<UILose>& b) {
    b.field("_replayBtn", &UILose::_replayBtn).field("_continueBtn", &UILose::_continueBtn);
  });
  // The rest find their pieces by child path at creation; only settings are bound.
  TypeRegistry::RegisterComponent<UILoading>("UILoading");
  TypeRegistry::RegisterComponent<UIWaiting>(
      "UIWaiting", [](FieldBinder<UIWaiting>& b) { b.field("playerPosZ", &UIWaiting::playerPosZ); });
  TypeRegistry::RegisterComponent<UIPopup>("UIPopup");
  TypeRegistry::RegisterComponent<UISkin>("UISkin");
  TypeRegistry::RegisterComponent<UIName>("UIName");
  TypeRegistry::RegisterComponent<UISetting>("UISetting");
}
