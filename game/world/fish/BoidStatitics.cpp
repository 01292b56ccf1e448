#include "game/world/fish/BoidStatitics.h"


