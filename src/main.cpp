#include "lib/run.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main() {
  norvix::run(norvix::shell::gtk::runner());
}
