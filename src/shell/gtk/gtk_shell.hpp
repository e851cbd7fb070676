#pragma once
// The desktop shell on GTK 3 + WebKitGTK: windows with their webviews, the private scheme that
// serves the embedded front end, the page bridge, the status-bar icon and the event loop.
#include "shell/backend.hpp"

namespace norvix::shell::gtk {

// Builds the shell from the description and runs it; answers the exit status.
Runner runner();

}  // namespace norvix::shell::gtk
