#pragma once
#include <memory>

#include "os/windows/windows_os_manager.hpp"
#include "system/metrics.hpp"

namespace norvix {

// Registered once at start-up and lent to the commands that need it for the whole run.
struct AppState {
  std::unique_ptr<MetricsService> metrics_service;  // the one sampler; it carries its own mutex
  WindowsOSManager os_manager;                      // holds no state
};

}  // namespace norvix
