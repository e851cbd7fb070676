#include "lib/run.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "support/memory.hpp"
#include "support/process.hpp"

int main() {
  norvix::memory::return_big_blocks();
  // Started from a login's autostart or a launcher, PATH holds only the system's folders.
  norvix::process::use_platform_programs();
  norvix::run(norvix::shell::gtk::runner());
}
