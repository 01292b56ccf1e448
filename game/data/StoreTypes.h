#pragma once

/// Makes the song store's component types nameable in templates (once; later calls change nothing).
void RegisterStoreTypes();
