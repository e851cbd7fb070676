// The web context: the toolkit started on X11, WebKit's settings, memory readings and data
// directories, the private scheme registered, and the WebDriver's automation session when it launched us.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "shell/gtk/internal.hpp"
#include "support/log.hpp"

namespace norvix::shell::gtk {

namespace {

// Seconds between WebKit's measurements of its processes' memory (see init).
constexpr double kMemoryPollSeconds = 180;

// Whether the process was launched by the WebDriver service: it passes --automation and names the
// inspector address it connects to. Anything else keeps automation off.
bool launched_by_driver() {
  const char* server = std::getenv("WEBKIT_INSPECTOR_SERVER");
  if (server == nullptr || *server == '\0') return false;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  bool first = true;
  while (std::getline(cmdline, arg, '\0')) {
    if (!first && arg == "--automation") return true;
    first = false;
  }
  return false;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer app) {
  static_cast<ShellApp*>(app)->serve(request);
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer app) {
  return static_cast<ShellApp*>(app)->automation_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer app) {
  auto* self = static_cast<ShellApp*>(app);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->description().product_name.c_str());
  int major = 0, minor = 0, micro = 0;
  std::sscanf(self->description().version.c_str(), "%d.%d.%d", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), app);
  log::warn(kLogTarget, "Sessão de automação iniciada pelo WebDriver");
}

// Whether a GPU can draw for us: without a render node, GL runs on the CPU (llvmpipe).
bool has_render_node() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (dir == nullptr) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, "renderD")) found = true;
  }
  g_dir_close(dir);
  return found;
}

// Turns off one of WebKit's runtime features by its identifier; an unknown one is left alone.
void disable_feature(WebKitSettings* settings, const char* identifier) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); i++) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::strcmp(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
      break;
    }
  }
  webkit_feature_list_unref(features);
}

}  // namespace

Status ShellApp::init() {
  if (const char* path = std::getenv("NORVIX_IPC_TRACE"); path != nullptr && *path != '\0') {
    trace_ = std::fopen(path, "w");
    if (trace_ != nullptr) setvbuf(trace_, nullptr, _IOLBF, 0);
  }
  trace("mark", "start", "-");
  automation_ = launched_by_driver();
  if (!automation_) {
    // The inspector servers would open the pages to anything on this machine; only the WebDriver
    // service's own launch may have them.
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  // WebKit composites the whole window for every change on screen. On the CPU rasterizer such a
  // frame is little work split across one thread per core, and waking and joining them all costs
  // more than the drawing: two threads take a quarter off the dock's cost at rest (one would take
  // half, but a full-window overlay then draws at 7 frames a second instead of 13). A value the user
  // set wins; the web process inherits it.
  const bool gpu = has_render_node();
  if (!gpu) g_setenv("LP_NUM_THREADS", "2", FALSE);
  // The dock places itself and stays on top, which only X11 lets a client do; XWayland serves it there.
  gdk_set_allowed_backends("x11,*");
  g_set_prgname(description_.product_name.c_str());
  g_set_application_name("Norvix Dock");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return err(std::string("cannot open the display ") + (display ? display : "(DISPLAY is not set)"));
  }
  x11_track_focus();
  icon_ = pixbuf_from_rgba(description_.default_icon_rgba, description_.default_icon_width,
                           description_.default_icon_height);
  if (icon_ != nullptr) gtk_window_set_default_icon(icon_);

  const std::string data = std::string(g_get_user_data_dir()) + "/" + description_.product_name + "/webview";
  const std::string cache = std::string(g_get_user_cache_dir()) + "/" + description_.product_name + "/webview";
  // WebKit measures each of its processes' memory by reading all of /proc/self/smaps (tens of
  // thousands of lines, about 15 ms of CPU) every 30 s by default: the largest wake-up left in a
  // dock at rest. Its pages' memory grows only with the clipboard library, so every few minutes
  // is soon enough to release caches; the limits keep WebKit's defaults.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
  webkit_website_data_manager_set_memory_pressure_settings(memory);
  WebKitWebsiteDataManager* store = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                    "base-cache-directory", cache.c_str(), nullptr);
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", store,
                                             "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(store);
  // Everything the pages load is embedded: no page cache is worth its memory.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_, kScheme, on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  // A secure origin (clipboard access) whose module scripts load under CORS.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  settings_ = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings_, TRUE);
  webkit_settings_set_enable_page_cache(settings_, FALSE);
  webkit_settings_set_enable_developer_extras(settings_, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings_, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings_, FALSE);
  // Without a GPU a scrollable list of thousands of rows kept as a layer of its own has its tiles
  // painted over several frames after each change, and every frame composites the whole window
  // (with a blurred overlay, a tenth of a second each): a keystroke then waited for them. Drawn in
  // the page's own layer, the rows on screen cost one frame.
  if (!gpu) disable_feature(settings_, "AsyncOverflowScrolling");

  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return {};
}

WebKitWebView* ShellApp::automation_view() {
  if (auto main = window_for("main")) return main->view();
  for (auto& w : windows_) {
    if (w->view() != nullptr) return w->view();
  }
  return nullptr;
}

}  // namespace norvix::shell::gtk
