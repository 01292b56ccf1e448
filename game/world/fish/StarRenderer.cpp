#include "game/world/fish/StarRenderer.h"


void StarRenderer::Init() {}
