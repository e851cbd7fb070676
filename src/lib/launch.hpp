#pragma once
#include <string>

#include "support/result.hpp"

namespace norvix {

// Hands an application name or a path to `open` and waits for it to start the application;
// answers "Aplicativo iniciado: " and the trimmed path as received, or what `open` said.
Result<std::string> launch_app(const std::string& path);

}  // namespace norvix
