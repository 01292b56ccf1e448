#pragma once

/// Makes the ads' component types nameable in templates (once; later calls change nothing).
void RegisterAdTypes();
