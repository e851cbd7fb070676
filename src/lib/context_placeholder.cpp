// Stand-in for the generated description: identity and the three windows of
// src/norvix-dock.conf.json, no assets and no icon.
#include "lib/context.hpp"

namespace norvix {

// Defines the same function as context.cpp, so a program can link only one of the two. Nothing is
// parsed here, hence no missing key can throw.
shell::AppDescription build_app_context() {
  shell::AppDescription d;
  d.product_name = "norvix-dock";
  d.version = "0.4.0";
  d.identifier = "com.norvix.dock";
  d.package_description = "Norvix Dock - Dock moderno de alta performance para Windows e macOS";
  d.authors = {"Norvix Team"};

  shell::WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Norvix Dock";
  main.width = 1360;
  main.height = 480;
  main.visible = true;
  main.resizable = false;
  main.transparent = true;
  main.decorations = false;
  main.always_on_top = true;
  main.skip_taskbar = true;
  main.shadow = false;
  main.center = false;

  // Starts hidden, unlike main. The page is the same index.html; the `view` query tells the
  // windows apart.
  shell::WindowConfig settings;
  settings.label = "settings";
  settings.url = "index.html?view=settings";
  settings.title = "Ajustes do Norvix Dock";
  settings.width = 760;
  settings.height = 560;
  settings.min_width = 680;
  settings.min_height = 480;
  settings.visible = false;
  settings.resizable = true;
  settings.transparent = false;
  settings.decorations = true;
  settings.always_on_top = true;
  settings.skip_taskbar = false;
  settings.shadow = true;
  settings.center = true;

  // Copied after settings is complete, so fields not reassigned below, such as visible = false and
  // center = true, follow any change made above.
  shell::WindowConfig library = settings;
  library.label = "clipboard-library";
  library.url = "index.html?view=clipboard-library";
  // The escapes are the UTF-8 bytes of a long dash; the space after \x94 also ends the escape,
  // which would otherwise absorb following hex digits.
  library.title = "Biblioteca de Clipboard & OCR \xE2\x80\x94 Norvix Dock";
  library.width = 1020;
  library.height = 640;
  library.min_width = 840;
  library.min_height = 520;

  d.windows = {main, settings, library};
  // Inline styles are allowed but inline scripts are not.
  d.csp =
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: https:; "
      "font-src 'self' data:;";
  return d;
}

}  // namespace norvix
