/*
 * Builds the application description the shell starts from, by parsing the JSON configuration
 * embedded in the program and joining to it the embedded script digests, assets and icon. Small
 * readers split the keys into required ones, which throw when absent, and optional ones, which
 * fall back to a default. The work runs once from top to bottom and keeps no state between calls.
 */
#include "lib/context.hpp"

#include <stdexcept>

#include "lib/embedded_description.hpp"
#include "norvix_build_settings.hpp"
#include "shell/assets.hpp"

namespace norvix {

namespace {

// Returns a reference into `object`, so the parsed document must outlive the result. Only absence
// throws: a key present with a null value passes here and is left to the caller's conversion.
const json::Value& member(const json::Value& object, const char* key) {
  if (!object.is_object() || !object.contains(key)) {
    throw std::runtime_error(std::string("application description: missing key ") + key);
  }
  return object.at(key);
}

// Null counts as absent. Callers name T explicitly because a literal fallback such as "index.html"
// would otherwise deduce a pointer type instead of std::string.
template <class T>
T value_or(const json::Value& object, const char* key, T fallback) {
  if (!object.contains(key) || object.at(key).is_null()) return fallback;
  return object.at(key).get<T>();
}

// Keeps "no limit given" apart from a limit of 0, which value_or with a numeric fallback could not
// do.
std::optional<double> optional_number(const json::Value& object, const char* key) {
  if (!object.contains(key) || object.at(key).is_null()) return std::nullopt;
  return object.at(key).get<double>();
}

// Only the label is required. Passing c's own fields as fallbacks leaves the WindowConfig defaults
// in force for keys not given.
shell::WindowConfig window_from(const json::Value& w) {
  shell::WindowConfig c;
  c.label = member(w, "label").get<std::string>();
  c.url = value_or<std::string>(w, "url", "index.html");
  c.title = value_or<std::string>(w, "title", "");
  c.width = value_or<double>(w, "width", c.width);
  c.height = value_or<double>(w, "height", c.height);
  c.min_width = optional_number(w, "minWidth");
  c.min_height = optional_number(w, "minHeight");
  c.visible = value_or<bool>(w, "visible", c.visible);
  c.resizable = value_or<bool>(w, "resizable", c.resizable);
  c.transparent = value_or<bool>(w, "transparent", c.transparent);
  c.decorations = value_or<bool>(w, "decorations", c.decorations);
  c.always_on_top = value_or<bool>(w, "alwaysOnTop", c.always_on_top);
  c.skip_taskbar = value_or<bool>(w, "skipTaskbar", c.skip_taskbar);
  c.shadow = value_or<bool>(w, "shadow", c.shadow);
  c.center = value_or<bool>(w, "center", c.center);
  return c;
}

}  // namespace

shell::AppDescription build_app_context() {
  // `package`, `app`, `security` and `access` below refer into conf, so it has to stay alive until
  // the last read.
  const json::Value conf = json::Value::parse(std::string_view(embedded::kConfig, embedded::kConfigSize));
  shell::AppDescription d;
  d.product_name = member(conf, "productName").get<std::string>();
  d.version = NORVIX_VERSION;  // the build's one value, shared with the page
  d.identifier = member(conf, "identifier").get<std::string>();
  const json::Value& package = member(conf, "package");
  d.package_description = value_or<std::string>(package, "description", "");
  d.authors = value_or<std::vector<std::string>>(package, "authors", {});

  const json::Value& app = member(conf, "app");
  for (const auto& w : member(app, "windows")) d.windows.push_back(window_from(w));

  const json::Value& security = member(app, "security");
  d.csp = member(security, "csp").get<std::string>();
  d.complete_script_src = value_or<bool>(security, "completeScriptSrc", true);
  d.complete_style_src = value_or<bool>(security, "completeStyleSrc", true);
  // Without this section both access lists stay as AppDescription initialises them.
  if (security.contains("access")) {
    const json::Value& access = security.at("access");
    d.access.window_labels = value_or<std::vector<std::string>>(access, "windows", {});
    d.access.allowed_commands = value_or<std::vector<std::string>>(access, "commands", {});
  }

  for (size_t i = 0; i < embedded::kScriptDigestCount; ++i) d.script_digests.emplace_back(embedded::kScriptDigests[i]);
  for (size_t i = 0; i < embedded::kAssetCount; ++i) {
    const embedded::File& f = embedded::kAssets[i];
    // The explicit size keeps zero bytes inside binary assets, where a terminator-based copy would
    // stop early.
    d.assets.emplace(f.path, shell::Asset{shell::assets::mime_for(f.path),
                                          std::string(reinterpret_cast<const char*>(f.data), f.size)});
  }
  // The size must be exactly 32 * 32 * 4 = 4096 bytes, four per pixel; with any other size the
  // pixels and both dimensions are left unset together.
  if (embedded::kDefaultIconSize == std::size_t{32} * 32 * 4) {
    d.default_icon_rgba.assign(embedded::kDefaultIcon, embedded::kDefaultIcon + embedded::kDefaultIconSize);
    d.default_icon_width = 32;
    d.default_icon_height = 32;
  }
  return d;
}

}  // namespace norvix
