#pragma once

/// Makes every game component type nameable in templates and scenes (once per process).
void RegisterGameTypes();
