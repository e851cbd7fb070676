// The clipboard's text: UTF8_STRING as its bytes, else GTK's own text request, which converts
// whichever text type the owner offers (STRING, TEXT, text/plain...). The webview's clipboard read
// sees only text/plain, which xterm, many terminals and xclip without -t never offer.
#include <functional>
#include <optional>
#include <string>

#include "shell/gtk/internal.hpp"
#include "support/text.hpp"

namespace norvix::shell::gtk {

namespace {

using Done = std::function<void(Result<std::optional<std::string>>)>;

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  Done* done = static_cast<Done*>(data);
  (*done)(text != nullptr ? std::optional<std::string>(text) : std::optional<std::string>{});
  delete done;
}

// UTF8_STRING read as its bytes: GTK's text conversion treats a NUL as the end of a list item
// and drops whatever was copied after it.
void on_utf8(GtkClipboard* clipboard, GtkSelectionData* data, gpointer done) {
  const gint length = data != nullptr ? gtk_selection_data_get_length(data) : -1;
  if (length < 0 || gtk_selection_data_get_format(data) != 8) {
    // The owner offers another text type: let GTK convert it.
    gtk_clipboard_request_text(clipboard, on_text, done);
    return;
  }
  std::string_view bytes(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)), static_cast<size_t>(length));
  // Some owners end the text with the terminator of a C string.
  if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  std::string text = text::utf8_lossy(bytes);
  Done* d = static_cast<Done*>(done);
  (*d)(std::optional<std::string>(std::move(text)));
  delete d;
}

}  // namespace

void ShellApp::read_clipboard_text(Done done) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (clipboard == nullptr) {
    done(err("no clipboard on this display"));
    return;
  }
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string("UTF8_STRING"), on_utf8,
                                 new Done(std::move(done)));
}

}  // namespace norvix::shell::gtk
