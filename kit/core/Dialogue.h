#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace Quellio::Lumakit::Core {

/// The loading indicator (one instance).
class Loading : public engine::Component {
 public:
  static inline engine::Weak<Loading> Instance;

 protected:
  void awake() override;
};

/// A message box with yes/no or ok (one instance).
class Dialogue : public engine::Component {
 public:
  static inline engine::Weak<Dialogue> Instance;

  engine::Weak<engine::Text> txtMsg;
  engine::Weak<engine::Button> btnYes, btnNo, btnOK;
  std::function<void()> OnYes, OnNo, OnOK;
  engine::Weak<engine::GameObject> loadingObj;

  /// Shows `msg`; yes and no when onYes is given, ok otherwise.
  void Show(const std::string& msg, std::function<void()> onYes, std::function<void()> onNo,
            std::function<void()> onOK);

 protected:
  void awake() override;
  void start() override;
};

}  // namespace Quellio::Lumakit::Core
