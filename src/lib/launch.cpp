#include "lib/launch.hpp"

#include <string_view>

#include "support/process.hpp"
#include "support/text.hpp"

namespace norvix {

namespace {

constexpr std::string_view kForbidden = "\n\r$&;<>|`";

struct LaunchName {
  std::string_view exe;
  std::string_view app;
};
constexpr LaunchName kLaunchNames[] = {
    {"wt.exe", "Terminal"},     {"code.exe", "Visual Studio Code"}, {"chrome.exe", "Google Chrome"},
    {"spotify.exe", "Spotify"}, {"discord.exe", "Discord"},
};

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

Result<std::string> launch_app(const std::string& path) {
  const std::string trimmed = text::trimmed(path);
  if (trimmed.empty()) return err("Caminho do executável não pode ser vazio");
  // A leading "-" would reach `open` as one of its options.
  if (trimmed.find_first_of(kForbidden) != std::string::npos || trimmed.front() == '-') {
    return err("Caracteres ilegais detectados no comando");
  }

  std::string target = trimmed;
  const std::string lower = text::to_lower(trimmed);
  for (const auto& entry : kLaunchNames) {
    if (lower == entry.exe) target = std::string(entry.app);
  }

  const bool as_path = !ends_with(target, ".app") && target.find('/') != std::string::npos;
  process::Command cmd{"open", {}, {}, process::kScriptTimeLimit};
  if (as_path) {
    cmd.args = {target};
  } else {
    cmd.args = {"-a", target};
  }
  // Waited for: our `open` ends as soon as the application has started or could not, and only
  // then is it known which. It may hang on a stuck desktop tool, hence the limit.
  const std::string failed = as_path ? "Falha ao abrir caminho no macOS: " : "Falha ao iniciar aplicativo no macOS: ";
  if (auto ran = process::run_checked(cmd, failed); !ran) return err(ran.error());
  return "Aplicativo iniciado: " + trimmed;
}

}  // namespace norvix
