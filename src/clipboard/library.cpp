// The library store: the sample library, reading and writing clipboard_library.json.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "clipboard/clipboard.hpp"
#include "store/record_file.hpp"
#include "support/files.hpp"
#include "support/log.hpp"
#include "support/paths.hpp"
#include "support/settings.hpp"
#include "support/text.hpp"

namespace norvix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "app_lib::clipboard";
constexpr const char* kFileName = "clipboard_library.json";

ClipItem sample_clip(std::string id, std::string content, std::string clip_type, bool pinned, std::string timestamp,
                     std::string shortcut, std::optional<std::string> collection_id) {
  ClipItem c;
  c.id = std::move(id);
  c.content = std::move(content);
  c.clip_type = std::move(clip_type);
  c.pinned = pinned;
  c.timestamp = std::move(timestamp);
  c.is_sensitive = false;
  c.shortcut = std::move(shortcut);
  c.collection_id = std::move(collection_id);
  return c;
}

}  // namespace

ClipboardLibraryData ClipboardLibraryData::default_library() {
  ClipboardLibraryData lib;
  lib.clips.push_back(sample_clip(
      "clip-default-1", "Olá! Seja muito bem-vindo ao Norvix Dock. Acesse: " + settings::get().repository_page_url,
      "text", true, "Fixo", ";welcome", "templates"));
  lib.clips.push_back(
      sample_clip("clip-default-2", "npm run build:desktop", "code", false, "Recente", ";build", "wsl"));
  lib.clips.push_back(sample_clip("clip-default-3", "#06B6D4", "color", false, "Recente", ";cyan", std::nullopt));
  lib.collections = {
      {"wsl", "Comandos WSL & Dev", "#06B6D4"},
      {"templates", "Respostas & Templates", "#F59E0B"},
      {"prompts", "Prompts de IA", "#A855F7"},
  };
  return lib;
}

Result<fs::path> ClipboardService::get_library_path() {
  auto dir = paths::ensure_data_dir();
  if (!dir) return err("Falha ao criar diretório da biblioteca de clipboard: " + dir.error());
  return *dir / kFileName;
}

namespace {

std::mutex& file_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Sizes as a user reads them: whole megabytes from one on.
std::string size_text(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMb = std::uintmax_t{1} << 20;
  return bytes >= kMb ? std::to_string(bytes / kMb) + " MB" : std::to_string(bytes) + " bytes";
}

// What identifies the file as read: a write replaces it (a new inode) or changes its size or its
// times; the change time moves with every write and no writer can set it back.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return {true, st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

// ---------------------------------------------------------------- digests and merging

// A clip's or collection's content in 64 bits: equal records give equal digests, and a change
// anywhere (a picture's bytes included) gives another.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}
std::uint64_t hash_of(const std::string& s) {
  return std::hash<std::string_view>{}(s);
}
std::uint64_t hash_of(bool b) {
  return b ? 2 : 1;
}
template <class T>
std::uint64_t hash_of(const std::optional<T>& v) {
  return v ? mix(3, hash_of(*v)) : 0;
}
template <class Record>
std::uint64_t digest_of(const Record& r) {
  std::uint64_t h = 0;
  std::apply([&](const auto&... f) { ((h = mix(h, hash_of(r.*(f.member)))), ...); }, json::fields_of<Record>());
  return h;
}

// Each record's id (hashed) and content digest, in the library's order.
using Digests = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

template <class Record>
Digests digests_of(const std::vector<Record>& items) {
  Digests out;
  out.reserve(items.size());
  for (const Record& r : items) out.emplace_back(hash_of(r.id), digest_of(r));
  return out;
}

// One revision's digests: enough to tell what a page changed since it was handed that revision.
struct Table {
  std::uint64_t revision = 0;
  Digests clips;
  Digests collections;
  size_t entries() const { return clips.size() + collections.size(); }
};

// `page` (a window's copy based on `base`) merged into `current`. A record the page holds is
// taken as the page has it, except one it left unchanged since its base, which is taken as the
// current library has it, or left out when it was removed there. A record only the current
// library holds stays when it was added or changed since the base, and goes when the page removed
// it. Without a base nothing is removed. Order: the page's; a record only the current library
// holds goes just before the record that follows it there (records added elsewhere, the newest,
// stand first), or last.
template <class Record>
std::vector<Record> merge_records(const Digests* base, const std::vector<Record>& current, std::vector<Record> page) {
  std::unordered_map<std::uint64_t, std::uint64_t> in_base;
  if (base != nullptr) {
    for (const auto& [id, digest] : *base) in_base.try_emplace(id, digest);
  }
  std::unordered_map<std::uint64_t, size_t> in_current;
  for (size_t i = 0; i < current.size(); ++i) in_current.try_emplace(hash_of(current[i].id), i);

  std::unordered_map<std::uint64_t, size_t> emitted;  // id -> position in `page_kept`
  std::vector<Record> page_kept;
  page_kept.reserve(page.size());
  std::unordered_set<std::uint64_t> in_page;
  for (Record& r : page) {
    const std::uint64_t id = hash_of(r.id);
    in_page.insert(id);
    const auto b = in_base.find(id);
    const auto c = in_current.find(id);
    const bool unchanged_by_page = base != nullptr && b != in_base.end() && b->second == digest_of(r);
    if (unchanged_by_page && c == in_current.end()) continue;  // removed elsewhere
    if (unchanged_by_page) {
      page_kept.push_back(current[c->second]);
    } else {
      page_kept.push_back(std::move(r));
    }
    emitted.try_emplace(id, page_kept.size() - 1);
  }

  // The current library's own records, each attached before the next record (in its order) that
  // the page's list holds.
  std::vector<std::vector<const Record*>> before(page_kept.size() + 1);
  std::vector<const Record*> waiting;
  for (const Record& r : current) {
    const std::uint64_t id = hash_of(r.id);
    if (in_page.count(id) != 0) {
      if (const auto at = emitted.find(id); at != emitted.end() && !waiting.empty()) {
        auto& slot = before[at->second];
        slot.insert(slot.end(), waiting.begin(), waiting.end());
        waiting.clear();
      }
      continue;
    }
    const auto b = in_base.find(id);
    const bool removed_by_page = base != nullptr && b != in_base.end() && b->second == digest_of(r);
    if (!removed_by_page) waiting.push_back(&r);
  }
  before.back() = std::move(waiting);

  std::vector<Record> out;
  out.reserve(page_kept.size() + before.back().size());
  for (size_t i = 0; i <= page_kept.size(); ++i) {
    for (const Record* r : before[i]) out.push_back(*r);
    if (i < page_kept.size()) out.push_back(std::move(page_kept[i]));
  }
  return out;
}

// ---------------------------------------------------------------- the library as the file holds it

// Revisions whose digests are kept: the newest few, as long as they stay small beside the
// library (a table is 16 bytes per record), and the ones each window last loaded or saved from.
constexpr size_t kRecentRevisions = 32;
constexpr size_t kRecentEntries = size_t{1} << 18;

// Guarded by file_mutex().
struct State {
  std::uint64_t revision = 0;  // the newest library's number; 0 before the first read
  std::shared_ptr<const ClipboardLibraryData> library;
  fs::path path;
  FileStamp stamp;  // of the file `library` was read from or written to; not `exists`: read again
  std::deque<std::shared_ptr<const Table>> recent;                          // oldest first; the last is `revision`'s
  std::map<std::string, std::vector<std::shared_ptr<const Table>>> pinned;  // by window

  std::shared_ptr<const Table> table(std::uint64_t number) const {
    for (const auto& t : recent) {
      if (t->revision == number) return t;
    }
    for (const auto& [window, tables] : pinned) {
      for (const auto& t : tables) {
        if (t && t->revision == number) return t;
      }
    }
    return nullptr;
  }

  // `lib` is the newest library from now on, under a new number.
  void advance(std::shared_ptr<const ClipboardLibraryData> lib) {
    library = std::move(lib);
    auto t = std::make_shared<Table>();
    t->revision = ++revision;
    t->clips = digests_of(library->clips);
    t->collections = digests_of(library->collections);
    recent.push_back(std::move(t));
    size_t entries = 0;
    for (const auto& kept : recent) entries += kept->entries();
    while (recent.size() > 1 && (recent.size() > kRecentRevisions || entries > kRecentEntries)) {
      entries -= recent.front()->entries();
      recent.pop_front();
    }
  }

  // `window` may still send a copy based on `t`: its last load and the base of its last save.
  void pin(const std::string& window, size_t slot, std::shared_ptr<const Table> t) {
    if (window.empty() || !t) return;
    auto& tables = pinned[window];
    tables.resize(2);
    tables[slot] = std::move(t);
  }
};

State& state() {
  static State s;
  return s;
}

// The file written whole; the caller holds the file's lock. `refused` is set when nothing was
// tried because the library would not be read back.
Status write_library(const ClipboardLibraryData& library, bool* refused = nullptr) {
  auto path = ClipboardService::get_library_path();
  if (!path) return err(path.error());
  std::string content;
  try {
    content = json::to_pretty(library);
  } catch (const std::exception& e) {
    return err(std::string("Falha ao serializar biblioteca de clipboard: ") + e.what());
  }
  // A file the next load would set aside must not replace the one it can read.
  if (const auto limit = files::max_data_file_bytes(); content.size() > limit) {
    if (refused != nullptr) *refused = true;
    return err("Falha ao salvar biblioteca de clipboard: a biblioteca ficaria com " + size_text(content.size()) +
               ", acima do limite de " + size_text(limit) +
               " que o Norvix Dock consegue ler; remova algumas imagens ou clipes e tente de novo.");
  }
  // Owner only: clips flagged sensitive hold tokens and keys.
  if (auto written = files::write_atomic(*path, content, 0600, files::Links::Follow); !written) {
    return err("Falha ao salvar biblioteca de clipboard: " + written.error());
  }
  return {};
}

// The newest library: for a merge, the one kept while the file is as it was last read or
// written; otherwise, and for every load (which also tidies the folder), the file read again. A
// library that differs from the kept one is a new revision.
std::shared_ptr<const ClipboardLibraryData> current_locked(bool read_again) {
  State& s = state();
  auto path = ClipboardService::get_library_path();
  if (!path) {
    auto sample = std::make_shared<const ClipboardLibraryData>(ClipboardLibraryData::default_library());
    if (!s.library || !(*s.library == *sample)) s.advance(std::move(sample));
    s.stamp = {};
    return s.library;
  }
  if (!read_again && s.library && s.stamp.exists && s.path == *path && stamp_of(*path) == s.stamp) return s.library;

  // Kept only when it is the file's: read whole and still the same file afterwards, or written
  // here in place of a missing one.
  FileStamp read_from;
  bool read = false;
  bool created = false;
  const auto reader = [&](const fs::path& p) {
    read_from = stamp_of(p);
    auto bytes = files::read_data_file(p);
    read = bytes.ok();
    return bytes;
  };
  ClipboardLibraryData loaded = files::load_record_file<ClipboardLibraryData>(
      *path, &ClipboardLibraryData::default_library,
      [&](const ClipboardLibraryData& lib) {
        Status written = write_library(lib);
        created = written.ok();
        return written;
      },
      {kTarget, "Biblioteca de clipboard ilegível", "usando a biblioteca de exemplo"}, reader);
  const FileStamp now = stamp_of(*path);
  s.path = *path;
  s.stamp = (created || (read && read_from == now)) ? now : FileStamp{};
  if (!s.library || !(*s.library == loaded)) s.advance(std::make_shared<const ClipboardLibraryData>(std::move(loaded)));
  return s.library;
}

// The library as compact JSON with the members of `tail` (a record) after its own, in one object.
template <class Tail>
std::string library_text(const ClipboardLibraryData& library, const Tail& tail) {
  std::string text = json::to_compact(library);
  const std::string more = json::to_compact(tail);
  text.pop_back();
  text += ',';
  text.append(more, 1);
  return text;
}

// What a load's reply carries beside the library.
struct LoadTail {
  std::uint64_t revision = 0;
  std::optional<SetAsideLibrary> set_aside;
};
NORVIX_RECORD(LoadTail, revision, set_aside)

// The newest library as a load's reply, noted as what `window` was handed.
std::shared_ptr<const std::string> reply_locked(const std::string& window) {
  auto library = current_locked(true);
  State& s = state();
  s.pin(window, 0, s.table(s.revision));
  return std::make_shared<const std::string>(
      library_text(*library, LoadTail{s.revision, ClipboardService::set_aside_library()}));
}

// The start-up load's reply; a save lets it go. Guarded by file_mutex().
struct PreparedReply {
  std::shared_ptr<const std::string> text;
  FileStamp stamp;
  std::vector<std::string> waiting;  // the pages that have not taken it yet
};

PreparedReply& prepared() {
  static PreparedReply p;
  return p;
}

}  // namespace

std::optional<SetAsideLibrary> ClipboardService::set_aside_library() {
  auto path = get_library_path();
  if (!path) return std::nullopt;
  auto aside = files::newest_set_aside(*path);
  if (!aside) return std::nullopt;
  return SetAsideLibrary{aside->filename().string(), path->parent_path().string(), files::is_over_limit(*aside)};
}

ClipboardLibraryData ClipboardService::load() {
  std::lock_guard lock(file_mutex());
  return *current_locked(true);
}

LoadedClipboardLibrary ClipboardService::load_with_revision() {
  std::lock_guard lock(file_mutex());
  auto library = current_locked(true);
  return {library->clips, library->collections, state().revision, set_aside_library()};
}

void ClipboardService::prepare_load_reply(std::vector<std::string> pages) {
  std::lock_guard lock(file_mutex());
  auto library = current_locked(true);
  auto path = get_library_path();
  PreparedReply& p = prepared();
  p = {};
  // A file set aside is not there now: the pages' loads write the sample in its place.
  if (!path || !(p.stamp = stamp_of(*path)).exists) return;
  p.text = std::make_shared<const std::string>(
      library_text(*library, LoadTail{state().revision, ClipboardService::set_aside_library()}));
  p.waiting = std::move(pages);
}

std::shared_ptr<const std::string> ClipboardService::load_reply(const std::string& window) {
  std::lock_guard lock(file_mutex());
  PreparedReply& p = prepared();
  if (p.text) {
    std::shared_ptr<const std::string> text = std::move(p.text);
    const auto page = std::find(p.waiting.begin(), p.waiting.end(), window);
    auto path = get_library_path();
    const bool current = page != p.waiting.end() && path && stamp_of(*path) == p.stamp;
    if (page != p.waiting.end()) p.waiting.erase(page);
    if (current) {
      if (!p.waiting.empty()) p.text = text;
      State& s = state();
      s.pin(window, 0, s.table(s.revision));
      return text;
    }
    p = {};
  }
  return reply_locked(window);
}

Status ClipboardService::save(const ClipboardLibraryData& library) {
  return save_from(library, {}, std::nullopt).status;
}

LibrarySaveOutcome ClipboardService::save_from(ClipboardLibraryData library, const std::string& writer,
                                               std::optional<std::uint64_t> based_on) {
  std::lock_guard lock(file_mutex());
  auto current = current_locked(false);
  State& s = state();
  LibrarySaveOutcome outcome;
  if (based_on && *based_on != s.revision) {
    const auto base = s.table(*based_on);
    s.pin(writer, 1, base);
    library.clips = merge_records(base ? &base->clips : nullptr, current->clips, std::move(library.clips));
    library.collections =
        merge_records(base ? &base->collections : nullptr, current->collections, std::move(library.collections));
    outcome.merged = true;
  } else if (based_on) {
    s.pin(writer, 1, s.table(*based_on));
  }
  outcome.status = write_library(library, &outcome.too_big);
  if (outcome.status) {
    s.advance(std::make_shared<const ClipboardLibraryData>(std::move(library)));
    auto path = get_library_path();
    s.path = path ? *path : fs::path();
    s.stamp = path ? stamp_of(*path) : FileStamp{};
    prepared() = {};
    outcome.written = s.library;
  } else if (!outcome.too_big) {
    // The windows hear of the attempt all the same, with the library that was not written.
    outcome.written = std::make_shared<const ClipboardLibraryData>(std::move(library));
  }
  outcome.announce = !outcome.too_big;
  outcome.revision = s.revision;
  return outcome;
}

}  // namespace norvix
