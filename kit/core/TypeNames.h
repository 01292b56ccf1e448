#pragma once
#include <string>
#include <typeinfo>

namespace Quellio::Lumakit::Core {

/// The demangled class name with its namespaces, e.g. "Quellio::Lumakit::Core::Development".
[[nodiscard]] std::string FullTypeName(const std::type_info& type);

}  // namespace Quellio::Lumakit::Core
