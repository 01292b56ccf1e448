#pragma once

/// Makes the data components (LangProxy) nameable in templates (once per process).
void RegisterDataTypes();
