#pragma once
#include "game/shell/BaseWindowWrapper.h"

/// The nick-name window: its template holds the whole of it.
class UIName : public BaseWindowWrapper<UIName> {};
