#pragma once
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.hpp"

namespace norvix {

struct AppConfig;
struct SavedClipboardLibrary;

// An event the native side sends to the pages: its name, and what its payload reads as.
template <class Payload>
struct NativeEvent {
  using PayloadType = Payload;
  std::string_view name;
};

// Each name is spelled here only; the contract lists them beside the commands, so the page
// subscribes by the same names with the same payload types.
inline constexpr NativeEvent<AppConfig> kConfigUpdated{"config-updated"};
inline constexpr NativeEvent<SavedClipboardLibrary> kClipboardLibraryUpdated{"clipboard-library-updated"};
inline constexpr NativeEvent<void> kSettingsOpened{"settings-opened"};
inline constexpr NativeEvent<void> kClipboardLibraryOpened{"clipboard-library-opened"};
// The tray's quick-paste item; the payload names what to open.
inline constexpr NativeEvent<std::string> kGlobalHotkey{"global-hotkey"};
// The pointer as main's page needs it (see PointerWatch): [x, y], null, or {"edge", "x"}.
inline constexpr NativeEvent<json::Value> kCursorMoved{"cursor-moved"};

inline constexpr auto kNativeEvents = std::make_tuple(kConfigUpdated, kClipboardLibraryUpdated, kSettingsOpened,
                                                      kClipboardLibraryOpened, kGlobalHotkey, kCursorMoved);

}  // namespace norvix
