/*
 * Registers Loading by name alone and Dialogue together with five fields that a template can fill
 * by name.
 */
#include "kit/core/KitUtilityTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "kit/core/Dialogue.h"

namespace Quellio::Lumakit::Core {

// Keeps no flag of its own, unlike RegisterKitTypes, so the caller has to make sure it runs once.
void RegisterKitUtilityTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<Loading>("Loading");
  TypeRegistry::RegisterComponent<Dialogue>("Dialogue", [](FieldBinder<Dialogue>& b) {
    b.field("txtMsg", &Dialogue::txtMsg)
        .field("btnYes", &Dialogue::btnYes)
        .field("btnNo", &Dialogue::btnNo)
        .field("btnOK", &Dialogue::btnOK)
        .field("loadingObj", &Dialogue::loadingObj);
  });
}

}  // namespace Quellio::Lumakit::Core
