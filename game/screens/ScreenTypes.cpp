#include "game/screens/ScreenTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UIMain.h"

void RegisterScreenTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<UIMain>("UIMain", [](FieldBinder<UIMain>& b) {
    b.field("hideHeight", &UIMain::hideHeight)
        .field("showHeight", &UIMain::showHeight)
        .field("_playBtn", &UIMain::_playBtn)
        .field("_settingBtn", &UIMain::_settingBtn)
        .field("_vibrateBtn", &UIMain::_vibrateBtn)
        .field("_soundBtn", &UIMain::_soundBtn)
        .field("_closePopupBtn", &UIMain::_closePopupBtn)
        .field("_nameInput", &UIMain::_nameInput)
        .field("_settingPanel", &UIMain::_settingPanel)
        .field("_loadingPanel", &UIMain::_loadingPanel)
        .field("_popupPanel", &UIMain::_popupPanel)
        .field("_soundSprites", &UIMain::_soundSprites)
        .field("_vibrateSprites", &UIMain::_vibrateSprites)
        .field("_progressText", &UIMain::_progressText);
  });
}
