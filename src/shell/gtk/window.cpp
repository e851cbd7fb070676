// One dock window: a GtkWindow holding the webview of our page.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/bridge_script.hpp"
#include "shell/gtk/internal.hpp"
#include "support/log.hpp"
#include "support/process.hpp"

namespace norvix::shell::gtk {

namespace {

guint32 server_time(GtkWindow* window) {
  return x11_server_time(gtk_widget_get_window(GTK_WIDGET(window)));
}

// Only links to the web leave for the user's browser; any other scheme goes nowhere.
bool is_web_link(const char* uri) {
  if (uri == nullptr) return false;
  const std::string_view u(uri);
  return u.starts_with("https://") || u.starts_with("http://");
}

// An address as the log keeps it: the scheme and the host, never the path, query or credentials
// that may carry the user's data.
std::string address_for_log(const char* uri) {
  if (uri == nullptr) return {};
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return "(endereço inválido)";
  std::string out = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  out += host != nullptr ? std::string("://") + host : std::string(":");
  g_uri_unref(parsed);
  return out;
}

void open_in_browser(const char* uri) {
  log::info(kLogTarget, "Abrindo no navegador: " + address_for_log(uri));
  if (Status started = process::spawn({"xdg-open", {uri}, {}}); !started) {
    log::warn(kLogTarget, "xdg-open: " + started.error());
  }
}

// A web address the user asked for, by following a link or by a new-window request from a click
// or a key press, opens in the browser; anything else is only logged.
void leave_application(WebKitNavigationAction* action, const char* uri) {
  const bool by_user = webkit_navigation_action_is_user_gesture(action) ||
                       webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (by_user && is_web_link(uri)) {
    open_in_browser(uri);
  } else if (!is_our_page(uri)) {
    log::warn(kLogTarget, "Navegação recusada: " + address_for_log(uri));
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_our_page(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Leaving the application: never in a dock window.
  leave_application(action, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open: the shell makes no new windows for a page; a web address goes to the browser.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  leave_application(action, webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  return nullptr;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // The page draws its own menus; text fields keep the usual editing menu.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  // Our page reads clipboard text; it asks for nothing else.
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && is_our_page(webkit_web_view_get_uri(view))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<ShellWindow*>(self);
  // A new document starts without listeners, and nothing kept for the old one is fetched.
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED) w->document_ended();
  if (event == WEBKIT_LOAD_FINISHED) w->app().page_loaded();
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  static_cast<ShellWindow*>(self)->web_process_ended();
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);

}  // namespace

ShellWindow::ShellWindow(ShellApp& app, WindowConfig config)
    : app_(app), config_(std::move(config)), page_(config_.label) {}

ShellWindow::~ShellWindow() {
  if (reload_timer_ != 0) g_source_remove(reload_timer_);
  if (content_ != nullptr) g_object_unref(content_);
}

void ShellWindow::build(WebKitWebView* related) {
  const WindowConfig& c = config_;
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = GTK_WINDOW(win);
  gtk_window_set_title(window_, c.title.c_str());
  gtk_window_set_role(window_, c.label.c_str());
  if (c.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(win))) gtk_widget_set_visual(win, rgba);
    gtk_widget_set_app_paintable(win, TRUE);
  }
  gtk_window_set_decorated(window_, c.decorations);
  gtk_window_set_keep_above(window_, c.always_on_top);
  gtk_window_set_skip_taskbar_hint(window_, c.skip_taskbar);
  gtk_window_set_skip_pager_hint(window_, c.skip_taskbar);
  if (app_.icon() != nullptr) gtk_window_set_icon(window_, app_.icon());

  content_ = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, bridge::kMessageHandler, nullptr);
  g_signal_connect(content_, (std::string("script-message-with-reply-received::") + bridge::kMessageHandler).c_str(),
                   G_CALLBACK(on_script_message), this);
  const std::string allow = std::string(kOrigin) + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(page_.script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  // The auxiliary webviews are related to the first, so the three pages share one web process.
  GObject* view = related != nullptr
                      ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                              content_, "is-controlled-by-automation", app_.automation(), nullptr))
                      : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "settings",
                                              app_.web_settings(), "user-content-manager", content_,
                                              "is-controlled-by-automation", app_.automation(), nullptr));
  view_ = WEBKIT_WEB_VIEW(view);
  if (c.transparent) {
    const GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  if (c.resizable) {
    gtk_window_set_default_size(window_, static_cast<int>(c.width), static_cast<int>(c.height));
    if (c.min_width || c.min_height) {
      GdkGeometry g{};
      g.min_width = static_cast<int>(c.min_width.value_or(0));
      g.min_height = static_cast<int>(c.min_height.value_or(0));
      gtk_window_set_geometry_hints(window_, nullptr, &g, GDK_HINT_MIN_SIZE);
    }
  } else {
    // A fixed window takes its size from its content.
    gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<int>(c.width), static_cast<int>(c.height));
    gtk_window_set_resizable(window_, FALSE);
  }
  if (c.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);

  g_signal_connect(win, "delete-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* w = static_cast<ShellWindow*>(self);
                     auto keep = w->app_.window_for(w->label());
                     if (!keep || !w->app_.handlers().on_window_event) return FALSE;
                     bool prevented = false;
                     WindowEvent event{WindowEvent::Kind::CloseRequested, [&prevented] { prevented = true; }};
                     w->app_.handlers().on_window_event(w->app_, *keep, event);
                     return prevented ? TRUE : FALSE;
                   })),
                   this);
  g_signal_connect(win, "focus-in-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* w = static_cast<ShellWindow*>(self);
                     auto keep = w->app_.window_for(w->label());
                     if (keep && w->app_.handlers().on_window_event) {
                       WindowEvent event{WindowEvent::Kind::Focused, {}};
                       w->app_.handlers().on_window_event(w->app_, *keep, event);
                     }
                     return FALSE;
                   })),
                   this);
  // The content's place on the desktop, kept from the window system's reports (they carry root
  // coordinates, also for windows inside a window manager's frame) instead of asking on every read.
  g_signal_connect(win, "configure-event",
                   G_CALLBACK((+[](GtkWidget*, GdkEventConfigure* e, gpointer self) -> gboolean {
                     auto* w = static_cast<ShellWindow*>(self);
                     w->origin_ = Position{e->x, e->y};
                     w->app_.window_changed();
                     return FALSE;
                   })),
                   this);
  g_signal_connect(win, "map-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* w = static_cast<ShellWindow*>(self);
                     // A window manager forgets a hidden window's desktops; GTK does not always
                     // ask again when it is shown.
                     if (w->sticky_ && w->window_ != nullptr) gtk_window_stick(w->window_);
                     w->app_.window_changed();
                     return FALSE;
                   })),
                   this);
  g_signal_connect(win, "unmap-event", G_CALLBACK((+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<ShellWindow*>(self)->origin_.reset();
                     return FALSE;
                   })),
                   this);
  g_signal_connect(win, "destroy", G_CALLBACK((+[](GtkWidget*, gpointer self) {
                     static_cast<ShellWindow*>(self)->app_.window_destroyed(*static_cast<ShellWindow*>(self));
                   })),
                   this);
  // Realised at once, so geometry, the input shape and the display are known before the first show.
  gtk_widget_realize(win);
}

void ShellWindow::load() {
  if (loaded_ || view_ == nullptr) return;
  loaded_ = true;
  std::string url = config_.url;
  while (!url.empty() && url.front() == '/') url.erase(0, 1);
  webkit_web_view_load_uri(view_, (std::string(kOrigin) + "/" + url).c_str());
}

void ShellWindow::web_process_ended() {
  document_ended();
  // A page whose process keeps ending is reloaded less and less often, never given up: at once,
  // then after 1, 2, 4 ... 60 s; a minute without an end since the last reload starts over.
  static constexpr gint64 kHealthy = gint64{60} * G_USEC_PER_SEC;
  static constexpr guint kMaxDelayMs = 60 * 1000;
  const gint64 now = g_get_monotonic_time();
  if (last_reload_ == 0 || now - last_reload_ >= kHealthy) crashes_ = 0;
  ++crashes_;
  if (reload_timer_ != 0) return;  // a reload is already due
  const guint delay_ms = crashes_ == 1 ? 0 : std::min<guint>(kMaxDelayMs, 1000u << std::min(crashes_ - 2, 6));
  const std::string what = "O processo da página da janela " + label() + " terminou";
  if (delay_ms == 0) {
    log::error(kLogTarget, what + "; recarregando");
    reload_page();
    return;
  }
  log::error(kLogTarget, what + " de novo; nova tentativa em " + std::to_string(delay_ms / 1000) + " s (tentativa " +
                             std::to_string(crashes_) + ")");
  reload_timer_ = g_timeout_add(
      delay_ms,
      [](gpointer self) -> gboolean {
        auto* w = static_cast<ShellWindow*>(self);
        w->reload_timer_ = 0;
        log::info(kLogTarget,
                  "Recarregando a página da janela " + w->label() + " (tentativa " + std::to_string(w->crashes_) + ")");
        w->reload_page();
        return G_SOURCE_REMOVE;
      },
      this);
}

void ShellWindow::reload_page() {
  if (view_ == nullptr) return;
  last_reload_ = g_get_monotonic_time();
  if (is_our_page(webkit_web_view_get_uri(view_))) {
    webkit_web_view_reload(view_);
  } else if (loaded_) {
    // The first load had not got far: start it again.
    loaded_ = false;
    load();
  }
}

void ShellWindow::forget_widgets() {
  if (reload_timer_ != 0) g_source_remove(reload_timer_);
  reload_timer_ = 0;
  if (content_ != nullptr) g_signal_handlers_disconnect_by_data(content_, this);
  window_ = nullptr;
  view_ = nullptr;
  document_ended();
}

void ShellWindow::document_ended() {
  app_.page_bridge().document_ended(page_);
}

template <class T, class F>
Result<T> ShellWindow::on_window(F&& op) {
  return app_.run_on_ui([this, &op]() -> Result<T> {
    if (window_ == nullptr) return err("the window " + config_.label + " was destroyed");
    return op();
  });
}

Status ShellWindow::show() {
  return on_window<void>([&]() -> Status {
    load();  // a page still waiting for its turn starts now
    gtk_widget_show(GTK_WIDGET(window_));
    return {};
  });
}

Status ShellWindow::hide() {
  return on_window<void>([&]() -> Status {
    gtk_widget_hide(GTK_WIDGET(window_));
    return {};
  });
}

Status ShellWindow::unminimize() {
  return on_window<void>([&]() -> Status {
    gtk_window_deiconify(window_);
    return {};
  });
}

Status ShellWindow::set_focus() {
  return on_window<void>([&]() -> Status {
    gtk_window_present_with_time(window_, server_time(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return {};
  });
}

Result<bool> ShellWindow::is_visible() {
  return on_window<bool>([&]() -> Result<bool> { return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE; });
}

Result<bool> ShellWindow::is_minimized() {
  return on_window<bool>([&]() -> Result<bool> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    return gdk != nullptr && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  });
}

Status ShellWindow::set_position(Position physical) {
  return on_window<void>([&]() -> Status {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    // Whole logical pixels; division toward negative infinity keeps odd physical values in place.
    auto logical = [scale](int32_t v) { return static_cast<int>(std::floor(static_cast<double>(v) / scale)); };
    gtk_window_move(window_, logical(physical.x), logical(physical.y));
    origin_.reset();  // asked again until the move is confirmed
    return {};
  });
}

Result<Position> ShellWindow::outer_position() {
  return on_window<Position>([&]() -> Result<Position> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) return err("the window has no native surface");
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) {
      // Not on screen yet: where it will be placed.
      int x = 0, y = 0;
      gtk_window_get_position(window_, &x, &y);
      return Position{x * scale, y * scale};
    }
    GdkRectangle r;
    gdk_window_get_frame_extents(gdk, &r);
    return Position{r.x * scale, r.y * scale};
  });
}

Result<Size> ShellWindow::outer_size() {
  return on_window<Size>([&]() -> Result<Size> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) return err("the window has no native surface");
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    GdkRectangle r;
    gtk_window_get_size(window_, &r.width, &r.height);
    if (gtk_widget_get_mapped(GTK_WIDGET(window_))) {
      // The frame holds the window; until the window manager has framed a window just mapped
      // (a dock made again on a busy machine) its extents are those of a window not yet sized.
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      r.width = std::max(r.width, frame.width);
      r.height = std::max(r.height, frame.height);
    }
    return Size{static_cast<uint32_t>(r.width * scale), static_cast<uint32_t>(r.height * scale)};
  });
}

Result<Position> ShellWindow::inner_position() {
  return on_window<Position>([&]() -> Result<Position> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) return err("the window has no native surface");
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    if (!origin_) {
      int x = 0, y = 0;
      gdk_window_get_origin(gdk, &x, &y);
      origin_ = {x, y};
    }
    return Position{origin_->x * scale, origin_->y * scale};
  });
}

Result<Size> ShellWindow::inner_size() {
  return on_window<Size>([&]() -> Result<Size> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) return err("the window has no native surface");
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return Size{static_cast<uint32_t>(gdk_window_get_width(gdk) * scale),
                static_cast<uint32_t>(gdk_window_get_height(gdk) * scale)};
  });
}

Result<double> ShellWindow::scale_factor() {
  return on_window<double>(
      [&]() -> Result<double> { return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window_))); });
}

Result<std::optional<Monitor>> ShellWindow::current_monitor() {
  return on_window<std::optional<Monitor>>([&]() -> Result<std::optional<Monitor>> {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) return std::optional<Monitor>{};
    GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
    if (m == nullptr) return std::optional<Monitor>{};
    return std::optional<Monitor>{monitor_from(m)};
  });
}

Status ShellWindow::set_visible_on_all_workspaces(bool on) {
  return on_window<void>([&]() -> Status {
    sticky_ = on;
    if (on) {
      gtk_window_stick(window_);
    } else {
      gtk_window_unstick(window_);
    }
    return {};
  });
}

Status ShellWindow::set_ignore_cursor_events(bool ignore) {
  return on_window<void>([&]() -> Status {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk == nullptr) return err("the window has no native surface");
    if (ignore) {
      // An empty input region: every pointer event falls through to the windows below.
      cairo_region_t* empty = cairo_region_create();
      gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
      cairo_region_destroy(empty);
    } else {
      gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
    }
    return {};
  });
}

Status ShellWindow::start_dragging() {
  return on_window<void>([&]() -> Status {
    if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) return err("the window is not on screen");
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (pointer == nullptr) return err("no pointer device");
    // A press already released (a quick click) would leave the window manager moving the window
    // with no button held, until the next click: only a held button starts a drag.
    GdkModifierType buttons{};
    gdk_window_get_device_position(gdk_screen_get_root_window(gtk_widget_get_screen(GTK_WIDGET(window_))), pointer,
                                   nullptr, nullptr, &buttons);
    if ((buttons & GDK_BUTTON1_MASK) == 0) return {};
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    const guint32 time = gtk_get_current_event_time();
    gtk_window_begin_move_drag(window_, GDK_BUTTON_PRIMARY, x, y, time != 0 ? time : server_time(window_));
    return {};
  });
}

namespace {

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<ShellWindow*>(self);
  w->app().handle_message(*w, value, reply);  // replies at most once, now or later
  return TRUE;
}

}  // namespace

}  // namespace norvix::shell::gtk
