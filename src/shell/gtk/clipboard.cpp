// The clipboard's text through GTK's own text request, which converts whichever text type the
// owner offers (UTF8_STRING, STRING, TEXT, text/plain...). The webview's clipboard read sees only
// text/plain, which xterm, many terminals and xclip without -t never offer.
#include <functional>
#include <optional>
#include <string>

#include "shell/gtk/internal.hpp"

namespace norvix::shell::gtk {

namespace {

using Done = std::function<void(Result<std::optional<std::string>>)>;

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  Done* done = static_cast<Done*>(data);
  (*done)(text != nullptr ? std::optional<std::string>(text) : std::optional<std::string>{});
  delete done;
}

}  // namespace

void ShellApp::read_clipboard_text(Done done) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) {
    done(err("no clipboard on this display"));
    return;
  }
  gtk_clipboard_request_text(clipboard, on_text, new Done(std::move(done)));
}

}  // namespace norvix::shell::gtk
