#pragma once
#include "game/shell/BaseWindowWrapper.h"

/// The settings window: its template holds the whole of it.
class UISetting : public BaseWindowWrapper<UISetting> {};
