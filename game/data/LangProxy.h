#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "game/shell/BroadcastCallBack.h"

/// Shows a user-interface text label in the current language and follows language changes.
/// The key is the English text: set on the template, or else the label's own text.
class LangProxy : public engine::Component {
 public:
  /// The language key; "" takes the label's text at creation.
  std::string key;
  /// The key taken at creation.
  std::string langKey;
  /// The label on the same object.
  engine::Weak<engine::Text> txt;
  /// The label's font size at creation (recorded only).
  int fontSize = 0;
  /// Format arguments for the text's placeholders; kept up to date by Util::SetText.
  MsgArgs objs;

  /// Bus handler for LangChange: shows the text again in the new language.
  void OnLangChange(const MsgArgs&);

 protected:
  void awake() override;
  void onDestroy() override;
};
