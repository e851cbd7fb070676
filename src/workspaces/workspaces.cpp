/*
 * Supplies the built-in sample workspaces as literal data, built anew on each call, so a caller
 * may change its copy freely.
 */
#include "workspaces/workspaces.hpp"

namespace norvix {

// The inner braces are filled by position: id, name, exec_path, icon_name, is_running for apps,
// and id, widget_type, size, title for widgets. Nearly all are strings, so a swapped pair still
// compiles. Widget ids differ across both workspaces, while the app id "browser" occurs in each
// and is unique only within its own.
std::vector<Workspace> Workspace::default_workspaces() {
  return {
      Workspace{"work",
                "Trabalho",
                "#3b82f6",
                {
                    {"browser", "Navegador", "chrome.exe", "Globe", true},
                    {"code", "VS Code", "code.exe", "Code2", true},
                    {"terminal", "Terminal", "wt.exe", "Terminal", false},
                },
                {
                    {"terminal-1", "terminal", "tile", "Mini Terminal"},
                    {"clock-1", "clock", "tile", "Relógio"},
                    {"sys-1", "system-stats", "tile", "Atividade"},
                    {"github-1", "github", "wide", "GitHub"},
                    {"pomodoro-1", "pomodoro", "tile", "Pomodoro"},
                }},
      Workspace{"personal",
                "Pessoal",
                "#10b981",
                {
                    {"browser", "Navegador", "chrome.exe", "Globe", false},
                    {"music", "Spotify", "spotify.exe", "Music", true},
                    {"chat", "Discord", "discord.exe", "MessageSquare", false},
                },
                {
                    {"terminal-2", "terminal", "tile", "Mini Terminal"},
                    {"weather-1", "weather", "wide", "Clima"},
                    {"media-1", "media-player", "wide", "Tocando Agora"},
                    {"drop-1", "drop-zone", "tile", "Prateleira"},
                }},
  };
}

}  // namespace norvix
