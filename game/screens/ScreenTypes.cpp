/*
 * Gives the template loader its list of screen components: each call pairs a type name with a
 * class, and its callback pairs template keys with members of that class. The keys are strings, so
 * the compiler cannot notice one that no longer matches a template. Members missing from a
 * callback are filled by the components themselves, from their defaults or in hooks such as awake.
 */
#include "game/screens/ScreenTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "game/screens/MarkerLayer.h"
#include "game/screens/NameAIUIProxy.h"
#include "game/screens/NameUIProxy.h"
#include "game/screens/MenuSea.h"
#include "game/screens/RankUIProxy.h"
#include "game/screens/ResultScreenTypes.h"
#include "game/screens/RevivePanelProxy.h"
#include "game/screens/UIIngame.h"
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
        .field("_progressText", &UIMain::_progressText)
        .field("_quitPanel", &UIMain::_quitPanel)
        .field("_quitBtn", &UIMain::_quitBtn)
        .field("_stayBtn", &UIMain::_stayBtn);
  });
  TypeRegistry::RegisterComponent<UIIngame>("UIIngame", [](FieldBinder<UIIngame>& b) {
    b.field("_joystick", &UIIngame::_joystick)
        .field("_playBtn", &UIIngame::_playBtn)
        .field("_timeTxt", &UIIngame::_timeTxt)
        .field("_killTxt", &UIIngame::_killTxt)
        .field("_halfTimePrepareTxt", &UIIngame::_halfTimePrepareTxt)
        .field("_rankUIProxies", &UIIngame::_rankUIProxies)
        .field("_PlayerRankProxies", &UIIngame::_PlayerRankProxies)
        .field("_halfTimePanel", &UIIngame::_halfTimePanel)
        .field("_revive", &UIIngame::_revive)
        .field("_30sRemainPanel", &UIIngame::_30sRemainPanel)
        .field("_30sRemainTxt", &UIIngame::_30sRemainTxt)
        .field("_leftRect", &UIIngame::_leftRect)
        .field("_rightRect", &UIIngame::_rightRect)
        .field("_halfTimeRect", &UIIngame::_halfTimeRect)
        .field("_leftShowPos", &UIIngame::_leftShowPos)
        .field("_leftHidePos", &UIIngame::_leftHidePos)
        .field("_rightShowPos", &UIIngame::_rightShowPos)
        .field("_rightHidePos", &UIIngame::_rightHidePos)
        .field("_markerLayer", &UIIngame::_markerLayer);
  });
  TypeRegistry::RegisterComponent<MarkerLayer>(
      "MarkerLayer", [](FieldBinder<MarkerLayer>& b) {
        b.field("nameGap", &MarkerLayer::nameGap);
        b.field("keepClear", &MarkerLayer::keepClear);
        b.field("leaderAfter", &MarkerLayer::leaderAfter);
        b.field("leaderWidth", &MarkerLayer::leaderWidth);
      });
  TypeRegistry::RegisterComponent<MenuSea>("MenuSea", [](FieldBinder<MenuSea>& b) {
    // MenuSea::awake reads seaTemplate once, so a value set after that loads no other sea. _covers
    // may stay empty: Show then has no images to switch off.
    b.field("seaTemplate", &MenuSea::seaTemplate).field("_covers", &MenuSea::_covers);
  });
  TypeRegistry::RegisterComponent<RankUIProxy>(
      "RankUIProxy", [](FieldBinder<RankUIProxy>& b) {
        // _rectTrf is left out because RankUIProxy::TakeRect fills it and records _originY in the
        // same step. If it were bound here, TakeRect would return early, _originY would stay 0 and
        // the result rows would rise to the wrong height. Without a _playerSprite, MarkPlayer
        // leaves the row's box alone.
        b.field("_rankTxt", &RankUIProxy::_rankTxt).field("_playerSprite", &RankUIProxy::_playerSprite);
      });
  TypeRegistry::RegisterComponent<NameUIProxy>("NameUIProxy", [](FieldBinder<NameUIProxy>& b) {
    b.field("_canvas", &NameUIProxy::_canvas)
        .field("_levelTxt", &NameUIProxy::_levelTxt)
        .field("_expFillImg", &NameUIProxy::_expFillImg);
  });
  TypeRegistry::RegisterComponent<NameAIUIProxy>("NameAIUIProxy", [](FieldBinder<NameAIUIProxy>& b) {
    // sizeY is the radius on both axes and sizeX only caps the sideways offset. With the defaults
    // 5 and 10, a direction of (0.8, 0.6) gives (8, 6), which ApplyAim cuts to (5, 6). The shark
    // and the marker's own rectangle are not bound, since Init and awake look them up.
    b.field("img", &NameAIUIProxy::img)
        .field("nameTxt", &NameAIUIProxy::nameTxt)
        .field("sizeX", &NameAIUIProxy::sizeX)
        .field("sizeY", &NameAIUIProxy::sizeY);
  });
  TypeRegistry::RegisterComponent<RevivePanelProxy>("RevivePanelProxy", [](FieldBinder<RevivePanelProxy>& b) {
    // _noAdsOriginY is the height where the notice starts; it slides up 200 from there, so the
    // default -53 ends at 147. _box is optional: without it PlaceHome still moves the home button
    // but resizes nothing.
    b.field("_reviveBtn", &RevivePanelProxy::_reviveBtn)
        .field("_homeBtn", &RevivePanelProxy::_homeBtn)
        .field("_name", &RevivePanelProxy::_name)
        .field("_noAdsShow", &RevivePanelProxy::_noAdsShow)
        .field("_box", &RevivePanelProxy::_box)
        .field("_noAdsOriginY", &RevivePanelProxy::_noAdsOriginY);
  });
  RegisterResultScreenTypes();
}
