#pragma once

/// Makes the match world's components nameable in templates and scenes (once per process).
void RegisterWorldTypes();
