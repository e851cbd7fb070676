#pragma once
// The clipboard library (clips and collections, one JSON file in the data folder) and
// the clipboard actions, each carried out by a system program.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "support/result.hpp"

namespace norvix {

// One clip. The native side interprets none of the fields; it stores them as given.
struct ClipItem {
  std::string id;
  std::string content;
  std::string clip_type;
  bool pinned = false;
  std::string timestamp;
  std::optional<bool> is_sensitive;
  std::optional<std::string> image_preview;
  std::optional<std::string> windows_path;
  std::optional<std::string> wsl_path;
  std::optional<std::string> dimensions;
  std::optional<std::string> ocr_text;
  std::optional<std::string> shortcut;
  std::optional<std::string> collection_id;

  bool operator==(const ClipItem&) const = default;
};
NORVIX_RECORD(ClipItem, id, content, clip_type, pinned, timestamp, is_sensitive, image_preview, windows_path, wsl_path,
              dimensions, ocr_text, shortcut, collection_id)

struct ClipCollection {
  std::string id;
  std::string name;
  std::string color;

  bool operator==(const ClipCollection&) const = default;
};
NORVIX_RECORD(ClipCollection, id, name, color)

struct ClipboardLibraryData {
  std::vector<ClipItem> clips;
  std::vector<ClipCollection> collections;

  // The sample library that stands in for a missing or unusable file; fresh on every call.
  static ClipboardLibraryData default_library();

  bool operator==(const ClipboardLibraryData&) const = default;
};
NORVIX_RECORD(ClipboardLibraryData, clips, collections)

// One captured clipboard image; only ever written, as a command reply.
struct ClipboardImageResult {
  std::string windows_path;
  std::string wsl_path;
  std::string data_url;
  std::string dimensions;

  bool operator==(const ClipboardImageResult&) const = default;
};
NORVIX_RECORD(ClipboardImageResult, windows_path, wsl_path, data_url, dimensions)

// A library file that a load set aside ("clipboard_library.json.invalid-<ms>") and that is still
// in the data folder: the user's clips are there, not in the sample library shown instead.
struct SetAsideLibrary {
  std::string file_name;
  std::string folder;
  bool over_limit = false;  // larger than the dock reads; otherwise not a library it could read

  bool operator==(const SetAsideLibrary&) const = default;
};
NORVIX_RECORD(SetAsideLibrary, file_name, folder, over_limit)

// A library as loaded, with the number of the newest save it holds (0 before the first save of
// this process); the page names it when it saves, so a copy older than another window's save is
// known. The file itself holds no number. `set_aside` names the newest file set aside, while one
// is there.
struct LoadedClipboardLibrary {
  std::vector<ClipItem> clips;
  std::vector<ClipCollection> collections;
  std::optional<std::uint64_t> revision;
  std::optional<SetAsideLibrary> set_aside;
};
NORVIX_RECORD(LoadedClipboardLibrary, clips, collections, revision, set_aside)

// What `clipboard-library-updated` carries: the library as written, its revision, the window that
// saved it (so that window knows the event is its own) and whether that window's save was merged
// with changes it had not seen (then its copy lacks them and it takes this one up).
struct SavedClipboardLibrary {
  std::vector<ClipItem> clips;
  std::vector<ClipCollection> collections;
  std::optional<std::uint64_t> revision;
  std::optional<std::string> saved_by;
  std::optional<bool> merged;
};
NORVIX_RECORD(SavedClipboardLibrary, clips, collections, revision, saved_by, merged)

// What became of a save: its status, whether the windows are told (something was written), the
// newest revision after it, the library as written, whether the page's copy was merged into a
// newer library, and whether it was refused for a size the dock could not read back.
struct LibrarySaveOutcome {
  Status status;
  bool announce = false;
  std::uint64_t revision = 0;
  std::shared_ptr<const ClipboardLibraryData> written;
  bool merged = false;
  bool too_big = false;
};

struct ClipboardService {
  // The library file's path; creates the data folder (owner only) when it is missing.
  static Result<std::filesystem::path> get_library_path();

  // Never fails: a missing, unreadable or invalid file gives the sample library (a missing file
  // is created with it, an invalid one is kept aside, an unreadable one is left in place). Loads
  // and saves never overlap: the start-up load runs on a worker beside the page's commands, and a
  // load tidies the folder a save writes in. The library as last read or written is kept, and read
  // again only when the file has changed since (another program wrote it).
  static ClipboardLibraryData load();
  static Status save(const ClipboardLibraryData& library);

  // The same with revisions: each library the file held in this process has a number, the newest
  // answered with a load. A save from `writer` based on an older revision than the newest is
  // merged into the newest by clip and collection id: what the page added, removed or changed
  // since its base is applied on top, the page's version of a clip changed on both sides wins, and
  // a clip changed on one side and removed on the other is kept. A base no longer known keeps
  // everything on both sides (the page's versions first). No `based_on`: the library is written
  // as given.
  static LoadedClipboardLibrary load_with_revision();
  // The newest library file set aside that is still in the data folder.
  static std::optional<SetAsideLibrary> set_aside_library();
  static LibrarySaveOutcome save_from(ClipboardLibraryData library, const std::string& writer,
                                      std::optional<std::uint64_t> based_on);

  // load_with_revision as compact JSON text, the reply of load_clipboard_library for `window`.
  // The start-up load keeps its text for the first load of each of `pages` (prepare_load_reply):
  // with screenshots the library is a hundred megabytes, and read again behind the page's first
  // paint it held the first picture back for seconds. That text answers only while the library is
  // unchanged (no save since, the file as it was read); it goes at the first save, at a load from
  // a page that has taken it or is not one of `pages`, or once every page has taken it.
  static void prepare_load_reply(std::vector<std::string> pages);
  static std::shared_ptr<const std::string> load_reply(const std::string& window);

  // Answers once the paste has been typed, or with what went wrong (the script's own message, or
  // a script that did not end in time); an empty text does nothing.
  static Status paste_text_into_active_app(const std::string& text);
  // "/mnt/c/Users/a.png" -> "C:\Users\a.png"; anything else comes back trimmed.
  static std::string normalize_windows_path(std::string_view path);
  static Result<std::string> extract_image_ocr(const std::string& path);
};

namespace clipboard {

// The script texts handed to osascript; user text never enters them.
extern const char* const kPasteScript;
extern const char* const kOcrScript;
extern const char* const kCopyImageScript;
extern const char* const kCaptureScript;

// Texts of this many bytes or more are pasted through osascript's standard input (with
// NORVIX_CLIP_TEXT_STDIN=1) rather than NORVIX_CLIP_TEXT: Linux caps one environment string
// at 128 KiB, and the whole environment shares a limit as well.
inline constexpr size_t kPasteEnvLimit = size_t{64} * 1024;

// The capture's path in drive form: "C:\x\y" -> "/mnt/c/x/y"; otherwise back-slashes become slashes.
std::string to_wsl_path(std::string_view path);

// Width "x" height from `sips -g pixelWidth -g pixelHeight` output, or nullopt when either is missing.
std::optional<std::string> parse_sips_dimensions(std::string_view output);

// Removes every Unicode white-space character, wherever it stands.
std::string strip_white_space(std::string_view s);

}  // namespace clipboard

}  // namespace norvix
