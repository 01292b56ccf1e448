#include "game/world/sharks/EfxAutoHide.h"


void EfxAutoHide::onEnable() {}
engine::Routine EfxAutoHide::HideLater() { co_return; }
