/*
 * Binds the template fields "key" and "objs" to LangProxy; MsgArgCodec.h supplies the codec for
 * the argument values.
 */
#include "game/data/DataTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "game/data/LangProxy.h"
#include "game/data/MsgArgCodec.h"

void RegisterDataTypes() {
  using engine::FieldBinder;
  using engine::TypeRegistry;
  TypeRegistry::RegisterComponent<LangProxy>("LangProxy", [](FieldBinder<LangProxy>& b) {
    b.field("key", &LangProxy::key).field("objs", &LangProxy::objs);
  });
}
