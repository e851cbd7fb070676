#include "os/windows/windows_os_manager.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "support/files.hpp"
#include "support/log.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"
#include "support/text.hpp"

namespace norvix {

namespace fs = std::filesystem;

namespace {

// Foreground processes as "<unix id>|<name>" lines, without the dock itself and Finder.
constexpr const char* kListScript = R"(set output to ""
tell application "System Events"
	repeat with proc in (every process whose background only is false)
		set procName to name of proc
		set procId to unix id of proc
		if procName is not "norvix-dock" and procName is not "Finder" then
			set output to output & procId & "|" & procName & linefeed
		end if
	end repeat
end tell
return output)";

constexpr const char* kChooseFileScript =
    R"(POSIX path of (choose file with prompt "Selecione um Aplicativo:" default location (POSIX file "/Applications")))";

constexpr const char* kLabel = "com.norvix.dock";

// Decimal digits with at most one leading "+"; no sign "-", no spaces, no overflow.
std::optional<uint64_t> parse_pid(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return json::parse_integer<uint64_t>(s);
}

std::string xml_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Runs a one-line System Events script and waits for it; its outcome does not matter.
void run_ignoring_outcome(std::string script) {
  (void)process::run({"osascript", {"-e", std::move(script)}, {}, process::kScriptTimeLimit});
}

}  // namespace

std::vector<WindowInfo> WindowsOSManager::sample_windows() {
  return {
      {101, "Google Chrome - Nova Guia", "chrome.exe", false},
      {102, "Visual Studio Code - norvix-dock", "code.exe", false},
      {103, "Terminal", "wt.exe", false},
  };
}

std::vector<WindowInfo> WindowsOSManager::parse_window_list(std::string_view output) {
  std::vector<WindowInfo> out;
  size_t start = 0;
  while (start <= output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view line = text::trim(output.substr(start, end - start));
    start = end + 1;
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos) continue;
    const auto pid = parse_pid(text::trim(line.substr(0, bar)));
    if (!pid) continue;
    const std::string name = text::trimmed(line.substr(bar + 1));
    out.push_back({*pid, name, text::to_lower(name), false});
  }
  return out;
}

std::vector<WindowInfo> WindowsOSManager::list_open_windows() const {
  const auto result = process::output({"osascript", {"-e", kListScript}, {}, process::kScriptTimeLimit});
  if (!result || !result->success) return sample_windows();
  // A desktop with no other application is an empty list: samples there would mark pinned
  // applications as running and send their clicks to windows that do not exist.
  return parse_window_list(text::utf8_lossy(result->stdout_bytes));
}

Status WindowsOSManager::focus_window(int64_t pid) const {
  if (pid > 0) {
    run_ignoring_outcome("tell application \"System Events\" to set frontmost of (first process whose unix id is " +
                         std::to_string(pid) + ") to true");
  }
  log::info(kLogTarget, "Focando janela/processo: " + std::to_string(pid));
  return {};
}

Status WindowsOSManager::close_window(int64_t pid) const {
  if (pid > 0) {
    run_ignoring_outcome("tell application \"System Events\" to tell (first process whose unix id is " +
                         std::to_string(pid) +
                         ") to click (first button of front window whose subrole is \"AXCloseButton\")");
  }
  log::info(kLogTarget, "Fechando janela/processo: " + std::to_string(pid));
  return {};
}

Result<std::optional<std::string>> WindowsOSManager::select_file() const {
  const auto result = process::output({"osascript", {"-e", kChooseFileScript}, {}, process::kNoTimeLimit});
  if (!result) return err("Erro ao abrir seletor no macOS: " + result.error());
  // A cancelled chooser ends the script with an error status.
  if (!result->success) return std::optional<std::string>{};
  std::string path = text::trimmed(text::utf8_lossy(result->stdout_bytes));
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return std::optional<std::string>{};
  return std::optional<std::string>{std::move(path)};
}

fs::path WindowsOSManager::autostart_plist_path(const fs::path& home) {
  return home / "Library" / "LaunchAgents" / (std::string(kLabel) + ".plist");
}

std::string WindowsOSManager::autostart_plist(std::string_view executable_path) {
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
  s += "<plist version=\"1.0\">\n";
  s += "<dict>\n";
  s += "    <key>Label</key>\n";
  s += "    <string>" + std::string(kLabel) + "</string>\n";
  s += "    <key>ProgramArguments</key>\n";
  s += "    <array>\n";
  // A path may hold "&" or "<"; unescaped it would break the document.
  s += "        <string>" + xml_escape(text::utf8_lossy(executable_path)) + "</string>\n";
  s += "    </array>\n";
  s += "    <key>RunAtLoad</key>\n";
  s += "    <true/>\n";
  s += "</dict>\n";
  s += "</plist>";
  return s;
}

namespace {

// One argument of an Exec line: double-quoted, with the characters the quoting reserves
// backslash-escaped and "%" doubled (field codes); then the escapes of every string value,
// which the reader undoes first (so one backslash is written as four).
std::string desktop_exec_argument(std::string_view arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string WindowsOSManager::autostart_desktop_entry(std::string_view executable_path) {
  std::string s;
  s += "[Desktop Entry]\n";
  s += "Type=Application\n";
  s += "Name=Norvix Dock\n";
  s += "Exec=" + desktop_exec_argument(text::utf8_lossy(executable_path)) + "\n";
  s += "Terminal=false\n";
  s += "X-GNOME-Autostart-enabled=true\n";
  return s;
}

fs::path WindowsOSManager::autostart_desktop_entry_path(const fs::path& home) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const fs::path config = (xdg && *xdg && fs::path(xdg).is_absolute()) ? fs::path(xdg) : home / ".config";
  return config / "autostart" / (std::string(kLabel) + ".desktop");
}

Status WindowsOSManager::set_autostart(bool enable) const {
  const auto home = paths::home();
  if (!home) return err("Variável HOME não encontrada no macOS");
  const fs::path file = autostart_plist_path(*home);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);  // a failure shows up when writing

  if (enable) {
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return err("Erro ao obter executável: " + text::os_error(ec.value()));
    const auto written = files::write_atomic(file, autostart_plist(exe.native()), 0644);
    if (!written) return err("Falha ao gravar LaunchAgent no macOS: " + written.error());
    // The desktop session of this platform starts what its autostart folder lists.
    const fs::path entry = autostart_desktop_entry_path(*home);
    fs::create_directories(entry.parent_path(), ec);  // a failure shows up when writing
    const auto entry_written = files::write_atomic(entry, autostart_desktop_entry(exe.native()), 0644);
    if (!entry_written) return err("Falha ao gravar LaunchAgent no macOS: " + entry_written.error());
    return {};
  }

  // A file that is already gone is what was asked for; any other failure must not pass as success.
  for (const fs::path& gone : {file, autostart_desktop_entry_path(*home)}) {
    if (::unlink(gone.c_str()) != 0 && errno != ENOENT) {
      return err("Falha ao remover LaunchAgent no macOS: " + text::os_error(errno));
    }
  }
  return {};
}

void WindowsOSManager::register_app_bar() const {
  log::info(kLogTarget, "Simulando registro de AppBar do Windows");
}

void WindowsOSManager::unregister_app_bar() const {
  log::info(kLogTarget, "Simulando desregistro de AppBar");
}

}  // namespace norvix
