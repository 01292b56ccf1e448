// Makes the shell's component types nameable in templates. Each type registers once; calling
// this again changes nothing.
#include "engine/assets/TypeRegistry.h"
#include "game/shell/ObjectPool.h"
#include "game/shell/ShellTypes.h"
#include "game/shell/UIRootTwoD.h"
#include "game/shell/WindowInfo.h"

// The strings below are the names templates use, tied here to C++ types and member pointers;
// renaming a member leaves templates working, while changing a string breaks those that use it.
void RegisterShellTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<ObjectPool>("ObjectPool");
  TypeRegistry::RegisterComponent<WindowInfo>("WindowInfo", [](FieldBinder<WindowInfo>& b) {
    // One name table serves both the opening and the closing animation, so a new OpenAnimType
    // value needs a single entry here to become nameable for both.
    const std::initializer_list<std::pair<const char*, OpenAnimType>> anims = {
        {"None", OpenAnimType::None},   {"Position", OpenAnimType::Position},
        {"Scale", OpenAnimType::Scale}, {"Alpha", OpenAnimType::Alpha},
        {"ScaleAndAlpha", OpenAnimType::ScaleAndAlpha}, {"Custom", OpenAnimType::Custom}};
    // windowType decides the canvas in UIRootTwoD::SortWindow. A group of 0 means no group:
    // WindowMgr closes other windows on opening only for a nonzero one.
    b.enumField("windowType", &WindowInfo::windowType,
                {{"Normal", WindowType::Normal}, {"Modal", WindowType::Modal}, {"Tips", WindowType::Tips},
                 {"System", WindowType::System}})
        .enumField("animType", &WindowInfo::animType, anims)
        .enumField("closeAnimType", &WindowInfo::closeAnimType, anims)
        .field("animTime", &WindowInfo::animTime)
        .field("closeOnEmpty", &WindowInfo::closeOnEmpty)
        .field("mask", &WindowInfo::mask)
        .field("defaultPos", &WindowInfo::defaultPos)
        .field("openPos", &WindowInfo::openPos)
        .field("group", &WindowInfo::group);
  });
  TypeRegistry::RegisterComponent<UIRootTwoD>("UIRootTwoD", [](FieldBinder<UIRootTwoD>& b) {
    // SortWindow picks among these canvases. The shared character is not bound, since SetCharacter
    // makes it at run time.
    b.field("firstUI", &UIRootTwoD::firstUI)
        .field("normalCanvas", &UIRootTwoD::normalCanvas)
        .field("modalCanvas", &UIRootTwoD::modalCanvas)
        .field("tipCanvas", &UIRootTwoD::tipCanvas)
        .field("systemCanvas", &UIRootTwoD::systemCanvas);
  });
}
