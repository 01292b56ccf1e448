#pragma once

/// Registers the result screen, the smaller windows and their bound fields with the template
/// loader.
void RegisterResultScreenTypes();
