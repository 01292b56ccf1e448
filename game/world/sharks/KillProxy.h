#pragma once
#include "engine/core/Component.h"

/// A marker component without behaviour.
class KillProxy : public engine::Component {};
