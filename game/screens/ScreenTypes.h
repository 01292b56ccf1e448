#pragma once

/// Makes the screens nameable in their window templates (once per process).
void RegisterScreenTypes();
