// placeholder
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace norvix {

struct WindowInfo {
  uint64_t id = 0;
  std::string title;
  std::string process_name;
  bool is_minimized = false;
};
NORVIX_RECORD(WindowInfo, id, title, process_name, is_minimized)

class OSManager {
 public:
  virtual ~OSManager() = default;
  virtual std::vector<WindowInfo> list_open_windows() const = 0;
};

}  // namespace norvix
