#include "game/world/fish/BoidsChunk.h"


void BoidsChunk::Init() {}
