/*
 * Plain value records for the dock's workspaces: each workspace owns its pinned apps and widgets,
 * and NORVIX_RECORD names the members of each type for the record layer.
 */
#pragma once
#include <string>
#include <vector>

#include "json/record.hpp"

namespace norvix {

struct PinnedApp {
  std::string id;
  std::string name;
  std::string exec_path;
  std::string icon_name;
  bool is_running = false;
  bool operator==(const PinnedApp&) const = default;
};
NORVIX_RECORD(PinnedApp, id, name, exec_path, icon_name, is_running)

struct DockWidget {
  std::string id;
  std::string widget_type;
  std::string size;
  std::string title;
  bool operator==(const DockWidget&) const = default;
};
NORVIX_RECORD(DockWidget, id, widget_type, size, title)

struct Workspace {
  std::string id;
  std::string name;
  std::string color;
  std::vector<PinnedApp> pinned_apps;
  std::vector<DockWidget> widgets;
  // Compares the lists element by element, so the same apps or widgets in another order make two
  // workspaces unequal.
  bool operator==(const Workspace&) const = default;

  // The two sample workspaces a new installation starts with.
  static std::vector<Workspace> default_workspaces();
};
NORVIX_RECORD(Workspace, id, name, color, pinned_apps, widgets)

}  // namespace norvix
