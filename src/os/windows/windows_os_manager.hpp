// placeholder
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "os/os_manager.hpp"
#include "support/result.hpp"

namespace norvix {

class WindowsOSManager : public OSManager {
 public:
  std::vector<WindowInfo> list_open_windows() const override;
  Status focus_window(int64_t pid) const;
  Status close_window(int64_t pid) const;
  Result<std::optional<std::string>> select_file() const;
  Status set_autostart(bool enable) const;
};

}  // namespace norvix
