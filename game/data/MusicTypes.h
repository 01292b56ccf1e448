#pragma once

/// Makes the music's types nameable in templates and configuration assets (once per process).
void RegisterMusicTypes();
