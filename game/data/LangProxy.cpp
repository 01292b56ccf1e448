/*
 * Settles a label's key once at creation, shows its text, and shows it again on LangChange until
 * the component is destroyed.
 */
#include "game/data/LangProxy.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/shell/Send.h"
#include "game/shell/Util.h"

void LangProxy::awake() {
  engine::Text* label = gameObject().getComponent<engine::Text>();
  txt = label;
  if (label) {
    fontSize = label->fontSize;
  } else {
    engine::Log::Warning("LangProxy on \"" + gameObject().name + "\": the object has no text label");
  }
  // Taken before SetText writes to the label: a translated text would not work as a key.
  langKey = !key.empty() ? key : (label ? label->text : std::string());
  Util::SetText(label, langKey, objs);
  Send::RegisterMsg(SendType::LangChange, BroadcastCallBack(this, &LangProxy::OnLangChange));
}

void LangProxy::onDestroy() {
  // The bus keeps a plain pointer to its listeners.
  Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack(this, &LangProxy::OnLangChange));
}

// A key assigned after creation wins over langKey.
void LangProxy::OnLangChange(const MsgArgs&) { Util::SetText(txt.get(), !key.empty() ? key : langKey, objs); }
