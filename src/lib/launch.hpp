#pragma once
#include <string>

#include "support/result.hpp"

namespace norvix {

// Hands an application name or a path to `open` without waiting for it; answers
// "Aplicativo iniciado: " and the trimmed path as received.
Result<std::string> launch_app(const std::string& path);

}  // namespace norvix
