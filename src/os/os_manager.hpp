#pragma once
// The desktop integration as the dock sees it: which applications are running.
#include <cstdint>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace norvix {

// One running application; `id` is its process id, sent back as `hwnd` to focus or close it.
struct WindowInfo {
  uint64_t id = 0;
  std::string title;
  std::string process_name;
  bool is_minimized = false;
  bool operator==(const WindowInfo&) const = default;
};
NORVIX_RECORD(WindowInfo, id, title, process_name, is_minimized)

class OSManager {
 public:
  virtual ~OSManager() = default;
  virtual std::vector<WindowInfo> list_open_windows() const = 0;
};

}  // namespace norvix
