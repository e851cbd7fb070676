// The shell: web context, private scheme, page bridge, events, displays and the event loop.
#include <glib-unix.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <tuple>

#include "shell/assets.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/internal.hpp"
#include "shell/worker_pool.hpp"
#include "support/log.hpp"

namespace norvix::shell::gtk {

namespace {

constexpr const char* kTarget = "app_lib::shell";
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

using Task = std::function<void()>;

// A task run from a GLib source: a failure is logged, never thrown into the toolkit.
void run_task(gpointer data) {
  try {
    (*static_cast<Task*>(data))();
  } catch (const std::exception& e) {
    log::error(kTarget, std::string("tarefa da interface falhou: ") + e.what());
  }
}

void delete_task(gpointer data) {
  delete static_cast<Task*>(data);
}

// Hands a reply's text to WebKit's reply object, on the UI thread where WebKit may be touched.
class ReplyChannel {
 public:
  ReplyChannel(ShellApp& app, WebKitScriptMessageReply* reply, JSCContext* context, std::string label)
      : app_(app),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        label_(std::move(label)) {}
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;
  ~ReplyChannel() {
    // Never answered (a message from another frame): WebKit settles the page's promise with undefined.
    if (reply_ == nullptr) return;
    auto release = [reply = reply_, context = context_] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (app_.on_ui_thread()) {
      release();
    } else {
      app_.post_to_ui(release);
    }
  }

  void send(const std::string& command, std::string text) {
    auto deliver = [app = &app_, reply = reply_, context = context_, text = std::move(text), command, label = label_] {
      app->trace("reply", command, label);
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    reply_ = nullptr;
    context_ = nullptr;
    if (app_.on_ui_thread()) {
      deliver();
    } else {
      app_.post_to_ui(std::move(deliver));
    }
  }

 private:
  ShellApp& app_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::string label_;
};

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
  log::warn(kTarget, "Sessão de automação iniciada pelo WebDriver");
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

GdkPixbuf* pixbuf_from_rgba(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  if (rgba.empty() || width == 0 || height == 0 || rgba.size() != size_t{width} * height * 4) return nullptr;
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(width),
                                                static_cast<int>(height), static_cast<int>(width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

ShellApp::ShellApp(const AppDescription& description, Handlers handlers)
    : description_(description),
      handlers_(std::move(handlers)),
      bridge_(description_.access, handlers_.dispatch),
      ui_thread_(std::this_thread::get_id()) {
  bridge_.set_trace(
      [this](const char* what, const std::string& command, const std::string& label) { trace(what, command, label); });
}

ShellApp::~ShellApp() {
  if (trace_ != nullptr) std::fclose(trace_);
}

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

int ShellApp::run_loop() {
  // The handler runs from the loop, not inside the signal: it may wait for the last saves.
  g_unix_signal_add(
      SIGTERM,
      [](gpointer self) -> gboolean {
        auto* app = static_cast<ShellApp*>(self);
        if (app->handlers().before_termination) shell::run_task([app] { app->handlers().before_termination(*app); });
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
        return G_SOURCE_REMOVE;
      },
      this);
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        static_cast<ShellApp*>(self)->create_initial_windows();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  gtk_main();
  return exit_code_.load();
}

void ShellApp::create_initial_windows() {
  std::vector<std::shared_ptr<ShellWindow>> to_show;
  const bool any_visible = std::any_of(description_.windows.begin(), description_.windows.end(),
                                       [](const WindowConfig& c) { return c.visible; });
  for (const WindowConfig& config : description_.windows) {
    // The pages of hidden windows wait for the first visible page, which then has the web process
    // to itself; they follow as soon as it has loaded.
    const bool load_now = config.visible || !any_visible;
    auto made = make_window(config, false, load_now);
    if (!made) {
      log::error(kTarget, "Falha ao criar a janela " + config.label + ": " + made.error());
      continue;
    }
    if (config.visible) to_show.push_back(made.value());
    if (!load_now) deferred_loads_.push_back(made.value());
  }
  if (!deferred_loads_.empty()) {
    // Should the first page never finish, the others load anyway.
    g_timeout_add(
        1500,
        [](gpointer self) -> gboolean {
          static_cast<ShellApp*>(self)->page_loaded();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  if (handlers_.setup) {
    Status status = err("setup failed");
    try {
      status = handlers_.setup(*this);
    } catch (const std::exception& e) {
      status = err(e.what());
    }
    if (!status) {
      const std::string message = "Falha ao preparar o Norvix Dock: " + status.error();
      log::error(kTarget, message);
      std::cerr << message << std::endl;
      exit(1);
      return;
    }
  }
  // Shown only now, so the first frame already has its place, its desktop and its input shape.
  for (auto& w : to_show) {
    if (w->gtk_window() != nullptr) gtk_widget_show(GTK_WIDGET(w->gtk_window()));
  }
}

void ShellApp::page_loaded() {
  auto pending = std::move(deferred_loads_);
  deferred_loads_.clear();
  for (auto& weak : pending) {
    if (auto w = weak.lock()) w->load();
  }
}

Result<std::shared_ptr<ShellWindow>> ShellApp::make_window(const WindowConfig& config, bool show_now, bool load_now) {
  if (config.label.empty()) return err("a window needs a label");
  if (window_for(config.label)) return err("a window with the label " + config.label + " already exists");
  WebKitWebView* related = nullptr;
  for (auto& w : windows_) {
    if (w->view() != nullptr) {
      related = w->view();
      break;
    }
  }
  auto window = std::make_shared<ShellWindow>(*this, config);
  window->build(related);
  windows_.push_back(window);
  if (load_now) window->load();
  if (show_now && config.visible) gtk_widget_show(GTK_WIDGET(window->gtk_window()));
  return window;
}

std::shared_ptr<ShellWindow> ShellApp::window_for(const std::string& label) {
  for (auto& w : windows_) {
    if (w->label() == label && w->gtk_window() != nullptr) return w;
  }
  return nullptr;
}

void ShellApp::window_destroyed(ShellWindow& window) {
  std::shared_ptr<ShellWindow> keep;
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() == &window) {
      keep = *it;
      windows_.erase(it);
      break;
    }
  }
  window.forget_widgets();
  if (keep && handlers_.on_window_event) {
    WindowEvent event{WindowEvent::Kind::Destroyed, {}};
    handlers_.on_window_event(*this, *keep, event);
  }
}

WebKitWebView* ShellApp::automation_view() {
  if (auto main = window_for("main")) return main->view();
  for (auto& w : windows_) {
    if (w->view() != nullptr) return w->view();
  }
  return nullptr;
}

void ShellApp::trace(const char* what, const std::string& command, const std::string& label) {
  if (trace_ == nullptr) return;
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::fprintf(trace_, "%lld %s %s %s\n", static_cast<long long>(ns), what, command.c_str(), label.c_str());
}

void ShellApp::handle_message(ShellWindow& window, JSCValue* value, WebKitScriptMessageReply* reply) {
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  const char* uri = webkit_web_view_get_uri(window.view());
  auto channel = std::make_shared<ReplyChannel>(*this, reply, jsc_value_get_context(value), window.label());
  bridge_.handle(
      *this, window.page(), uri != nullptr ? uri : "", std::move(text),
      [channel](const std::string& command, std::string reply_text) { channel->send(command, std::move(reply_text)); });
  // The message may have been the page's subscription that a held event waits for.
  if (!held_events_.empty()) deliver_held(window);
}

Status ShellApp::emit_to_when_listening(std::string_view label, std::string_view event, const json::Value& payload) {
  post_to_ui([this, label = std::string(label), event = std::string(event), text = json::dump_compact(payload)] {
    std::erase_if(held_events_,
                  [&](const auto& held) { return std::get<0>(held) == label && std::get<1>(held) == event; });
    held_events_.emplace_back(label, event, text);
    if (auto window = window_for(label)) deliver_held(*window);
  });
  return {};
}

void ShellApp::deliver_held(ShellWindow& window) {
  if (window.view() == nullptr) return;
  for (auto it = held_events_.begin(); it != held_events_.end();) {
    auto& [label, event, payload] = *it;
    if (label != window.label() || !window.page().listens_to(event)) {
      ++it;
      continue;
    }
    deliver(label, event, std::move(payload));
    it = held_events_.erase(it);
  }
}

namespace {

void fail_request(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Answers `request` with `bytes` (taken), of type `mime`, under the policy `csp` when given.
void respond(WebKitURISchemeRequest* request, GBytes* bytes, const std::string& mime, const std::string* csp) {
  const gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  if (csp != nullptr) soup_message_headers_append(headers, "Content-Security-Policy", csp->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void ShellApp::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri == nullptr || !bridge::is_our_page(uri)) {
    fail_request(request, "unknown origin");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (path != nullptr && std::string_view(path).starts_with(bridge::kReplyPath)) {
    serve_reply(request, std::string_view(path).substr(std::strlen(bridge::kReplyPath)));
    return;
  }
  if (path != nullptr && std::string_view(path).starts_with(previews::kPath)) {
    serve_picture(request, std::string_view(path).substr(std::strlen(previews::kPath)));
    return;
  }
  trace("serve", path != nullptr ? path : "", "-");
  auto served = assets::serve(description_, path != nullptr ? path : "/");
  if (!served) {
    log::warn(kTarget, served.error());
    fail_request(request, served.error());
    return;
  }
  respond(request, g_bytes_new(served->body.data(), served->body.size()), served->mime,
          served->csp ? &*served->csp : nullptr);
}

void ShellApp::serve_reply(WebKitURISchemeRequest* request, std::string_view token) {
  // A kept text goes only to the page it was kept for.
  std::shared_ptr<const std::string> text;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  for (auto& w : windows_) {
    if (view != nullptr && w->view() == view) text = bridge_.fetch(token, w->page().document());
  }
  if (!text) {
    fail_request(request, "no such reply");
    return;
  }
  const char* data = text->data();
  const gsize size = text->size();
  respond(request,
          g_bytes_new_with_free_func(
              data, size, [](gpointer p) { delete static_cast<std::shared_ptr<const std::string>*>(p); },
              new std::shared_ptr<const std::string>(std::move(text))),
          "application/json", nullptr);
}

void ShellApp::serve_picture(WebKitURISchemeRequest* request, std::string_view token) {
  // Decoding a screenshot's Base64 takes about 10 ms: on a worker, so that a list drawing its
  // thumbnails does not hold the keys typed meanwhile. The request is answered on the UI thread.
  g_object_ref(request);
  spawn([this, request, token = std::string(token)] {
    auto picture = std::make_shared<std::optional<previews::Picture>>(bridge_.picture(token));
    post_to_ui([request, picture] {
      if (!*picture) {
        fail_request(request, "no such picture");
      } else {
        auto* kept = new previews::Picture(std::move(**picture));
        respond(request,
                g_bytes_new_with_free_func(
                    kept->body.data(), kept->body.size(), [](gpointer p) { delete static_cast<previews::Picture*>(p); },
                    kept),
                kept->mime, nullptr);
      }
      g_object_unref(request);
    });
  });
}

std::shared_ptr<Window> ShellApp::get_window(std::string_view label) {
  return run_on_ui([&]() -> std::shared_ptr<Window> { return window_for(std::string(label)); });
}

Result<std::shared_ptr<Window>> ShellApp::create_window(const WindowConfig& config) {
  return run_on_ui([&]() -> Result<std::shared_ptr<Window>> {
    auto made = make_window(config, true, true);
    if (!made) return err(made.error());
    return std::shared_ptr<Window>(made.value());
  });
}

Result<std::vector<Monitor>> ShellApp::available_monitors() {
  return run_on_ui([]() -> Result<std::vector<Monitor>> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return err("no display");
    std::vector<Monitor> out;
    const int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) {
      if (GdkMonitor* m = gdk_display_get_monitor(display, i)) out.push_back(monitor_from(m));
    }
    return out;
  });
}

Result<std::optional<Monitor>> ShellApp::primary_monitor() {
  return run_on_ui([]() -> Result<std::optional<Monitor>> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return err("no display");
    GdkMonitor* m = gdk_display_get_primary_monitor(display);
    if (m == nullptr) return std::optional<Monitor>{};
    return std::optional<Monitor>{monitor_from(m)};
  });
}

Result<PointerPosition> ShellApp::cursor_position() {
  return run_on_ui([this]() -> Result<PointerPosition> {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return err("no display");
    double x = 0, y = 0;
    // Asked by a watcher's check: the reading it just took is the position now.
    std::optional<std::pair<double, double>> reading;
    for (const auto& watcher : pointer_watchers_) {
      if (!reading) reading = watcher->reading();
    }
    if (reading) {
      std::tie(x, y) = *reading;
    } else {
      GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
      if (pointer == nullptr) return err("no pointer device");
      gdk_device_get_position_double(pointer, nullptr, &x, &y);
    }
    GdkMonitor* m = gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
    const double scale = m != nullptr ? gdk_monitor_get_scale_factor(m) : 1.0;
    return PointerPosition{x * scale, y * scale};
  });
}

Status ShellApp::emit(std::string_view event, const json::Value& payload) {
  deliver({}, std::string(event), json::dump_compact(payload));
  return {};
}

Status ShellApp::emit_to(std::string_view label, std::string_view event, const json::Value& payload) {
  deliver(std::string(label), std::string(event), json::dump_compact(payload));
  return {};
}

Status ShellApp::emit_json(std::string_view event, std::string payload) {
  deliver({}, std::string(event), std::move(payload));
  return {};
}

void ShellApp::deliver(std::string label, std::string event, std::string payload) {
  auto send = [this, label = std::move(label), event = std::move(event),
               payload = std::make_shared<const std::string>(std::move(payload))] {
    std::vector<const bridge::Page*> pages;
    for (auto& w : windows_) {
      if (w->view() != nullptr) pages.push_back(&w->page());
    }
    for (const auto& delivery : bridge_.deliver(pages, label, event, payload)) {
      for (auto& w : windows_) {
        if (&w->page() != delivery.page) continue;
        webkit_web_view_evaluate_javascript(w->view(), delivery.script.c_str(),
                                            static_cast<gssize>(delivery.script.size()), nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
      }
    }
  };
  if (on_ui_thread()) {
    send();
  } else {
    post_to_ui(std::move(send));
  }
}

Status ShellApp::restore_previous_focus() {
  run_on_ui([] { (void)x11_restore_previous_focus(); });
  return {};
}

void ShellApp::exit(int code) {
  exit_code_.store(code);
  post_to_ui([] {
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

void ShellApp::post_to_ui(std::function<void()> task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        run_task(data);
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), delete_task);
}

void ShellApp::spawn(std::function<void()> task) {
  WorkerPool::shared().spawn(std::move(task));
}

void ShellApp::watch_pointer(std::chrono::milliseconds period, std::function<void()> check) {
  auto start = [this, period, check = std::move(check)]() mutable {
    pointer_watchers_.push_back(std::make_unique<PointerWatcher>(static_cast<guint>(period.count()), std::move(check)));
  };
  if (on_ui_thread()) {
    start();
  } else {
    post_to_ui(std::move(start));
  }
}

void ShellApp::window_changed() {
  for (auto& watcher : pointer_watchers_) watcher->window_changed();
}

Runner runner() {
  return [](const AppDescription& description, Handlers handlers) -> Result<int> {
    // Kept to the end of the process: pages, workers and replies may still refer to it.
    auto* app = new ShellApp(description, std::move(handlers));
    if (Status started = app->init(); !started) return err(started.error());
    return app->run_loop();
  };
}

}  // namespace norvix::shell::gtk
