#pragma once
// The compiled-in application description: identity, windows, security policy, access table,
// default icon and embedded assets. Built once at start-up and never changed afterwards.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/shell.hpp"

namespace norvix::shell {

struct Asset {
  std::string mime;
  std::string compressed;  // brotli
};

struct AccessTable {
  // Built-in shell commands the pages may call ("plugin:event|listen", ...), for these labels.
  std::vector<std::string> allowed_commands;
  std::vector<std::string> window_labels;
};

struct AppDescription {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_description;
  std::vector<std::string> authors;

  std::vector<WindowConfig> windows;

  std::string csp;  // as written in the configuration file
  bool complete_script_src = true;
  bool complete_style_src = true;
  std::vector<std::string> script_digests;  // "'sha256-...'", index bundle, event module, core module

  AccessTable access;

  std::vector<uint8_t> default_icon_rgba;  // 32x32x4, or empty
  uint32_t default_icon_width = 0;
  uint32_t default_icon_height = 0;

  std::map<std::string, Asset> assets;  // keyed by absolute request path ("/index.html")
};

}  // namespace norvix::shell
