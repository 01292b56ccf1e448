#pragma once
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/data/LangProxy.h"
#include "game/data/RefLanguage.h"
#include "game/data/TextFormat.h"
#include "game/shell/BroadcastCallBack.h"

/// Small component helpers shared by the shell and the screens.
struct Util {
  /// The component T of `go`, added when `go` has none.
  template <class T>
  static T* AddMissingComponent(engine::GameObject* go) {
    if (T* existing = go->getComponent<T>()) return existing;
    return go->addComponent<T>();
  }

  /// The component T of the descendant of `_obj` at the slash-separated path `_target`;
  /// null when the path does not exist (or the object there has no T).
  template <class T>
  static T* GetChildControl(engine::GameObject* _obj, std::string_view _target) {
    engine::Transform* t = _obj->transform().find(_target);
    return t ? t->gameObject().getComponent<T>() : nullptr;
  }

  /// Shows the localised `str` on `text`, its placeholders filled from `objs`. A LangProxy on the
  /// label's object takes `str` and `objs` as its key and arguments, so the label keeps them
  /// across language changes. Does nothing without a label.
  static void SetText(engine::Text* text, std::string_view str, const MsgArgs& objs = {}) {
    if (!text) return;
    // `str` may view the proxy's own key, which is overwritten below.
    const std::string key(str);
    if (LangProxy* proxy = text->gameObject().getComponent<LangProxy>()) {
      proxy->key = key;
      if (&proxy->objs != &objs) proxy->objs = objs;
    }
    std::string v = RefLanguage::GetValue(key);
    if (!objs.empty()) v = TextFormat::Composite(v, objs);
    text->text = std::move(v);
  }
};
