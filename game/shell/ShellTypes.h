#pragma once

/// Makes the shell's component types nameable in templates (once; later calls change nothing).
void RegisterShellTypes();
