// The pending-update slot: its files and record, applying it at quit with every check again,
// and the download road's file handling (fake curl and open).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "json/record.hpp"
#include "support/harness.hpp"
#include "support/updater_signing.hpp"
#include "updater/updater.hpp"

namespace norvix {
namespace {

namespace fs = std::filesystem;
using testing::FakeBin;
using testing::read_file;
using testing::ScopedUpdaterSettings;
using testing::TempHome;
using testing::TestSigner;
using testing::write_file;

const std::string kBase = "https://updates.example.test/norvix-dock/";
// 70000 + 10 = 70010 bytes, a figure repeated in the size messages below. The second block holds
// 4474 bytes, so hashing just the first block would be noticed.
const std::string kInstaller = std::string(70000, 'I') + "disk image";  // more than one 64 KiB block

unsigned mode_of(const fs::path& p) {
  // lstat looks at the link itself and not at its target. Should the call fail, the zeroed struct
  // yields mode 0, which no expectation here accepts.
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// The kind comes from the end of the name, dot included and in either letter case: "dmg" without a
// dot is not a disk image, and "a.dmg.zip" is judged by .zip. Whatever is neither dmg nor msi
// falls back to exe.
TEST(UpdaterPendingFiles, InstallerKind) {
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"a.dmg", "dmg"}, {"A.DMG", "dmg"}, {"a.MsI", "msi"}, {"a.exe", "exe"},    {"a.zip", "exe"},
               {"dmg", "exe"},   {".dmg", "dmg"},  {"", "exe"},      {"a.dmg.zip", "exe"}};
  for (const auto& c : cases) EXPECT_EQ(installer_extension(c.name), c.kind) << c.name;
}

TEST(UpdaterPendingFiles, PathsFollowTmpdirAndClearingLeavesPartialFiles) {
  TempHome home;
  EXPECT_EQ(UpdaterService::pending_installer_path("dmg"), home.tmp() / "norvix-dock-pending-update.dmg");
  EXPECT_EQ(UpdaterService::pending_metadata_path(), home.tmp() / "norvix-dock-pending-update.json");
  testing::TempDir outside;
  write_file(outside / "victim", "keep");
  for (const char* n :
       {"norvix-dock-pending-update.exe", "norvix-dock-pending-update.msi", "norvix-dock-pending-update.json",
        "norvix-dock-pending-update.dmg.part", "norvix-dock-update-setup.dmg"}) {
    write_file(home.tmp() / n, "x");
  }
  // The slot's own name is a link here. Clearing must remove the link and leave the file it points
  // to.
  fs::create_symlink(outside / "victim", home.tmp() / "norvix-dock-pending-update.dmg");
  UpdaterService::clear_pending();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(home.tmp())) left.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"norvix-dock-pending-update.dmg.part", "norvix-dock-update-setup.dmg"}));
  EXPECT_EQ(read_file(outside / "victim"), "keep");
  UpdaterService::clear_pending();  // an empty slot is fine
}

TEST(UpdaterPendingFiles, VerifiedAssetRecord) {
  // The largest 64-bit size must survive writing and reading exactly; a detour through a double
  // would round it.
  const VerifiedAsset a{"norvix-dock",           "0.5.0", "x.dmg",           "macos-x64",
                        18446744073709551615ull, "ab",    "https://u/x.dmg", "s=="};
  const std::string text = json::to_compact(a);
  EXPECT_EQ(text, R"({"app":"norvix-dock","version":"0.5.0","name":"x.dmg","platform":"macos-x64",)"
                  R"("size":18446744073709551615,"sha256":"ab","url":"https://u/x.dmg","signature":"s=="})");
  auto back = json::from_text<VerifiedAsset>(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, a);
  // The stored record follows the same reading rules as the manifest: unknown keys and the array
  // form of eight values are accepted, a repeated or missing key is not. White space after the
  // record is fine, other text is not.
  const struct {
    std::string text;
    std::string error_part;  // empty: reads
  } cases[] = {
      {text.substr(0, text.size() - 1) + R"(,"extra":[1]})", ""},
      {R"(["norvix-dock","0.5.0","x.dmg","macos-x64",1,"ab","u","s"])", ""},
      {text + " \r\n\t", ""},
      {R"({"app":"norvix-dock","version":"0.5.0","name":"x.dmg","platform":"macos-x64","size":1,"sha256":"ab","url":"u"})",
       "missing field `signature`"},
      {R"({"signature":"s"})", "missing field `app`"},
      {R"(["norvix-dock","0.5.0","x.dmg","macos-x64",1,"ab","u"])", "struct VerifiedAsset with 8 elements"},
      {R"(["norvix-dock","0.5.0","x.dmg","macos-x64",1,"ab","u","s","t"])", "trailing"},
      {R"({"app":"a","app":"a"})", "duplicate field `app`"},
      {R"({"app":"a","version":"v","name":"n","platform":"p","size":-1,"sha256":"s","url":"u","signature":"s"})",
       "invalid value"},
      {R"({"app":null,"version":"v","name":"n","platform":"p","size":1,"sha256":"s","url":"u","signature":"s"})",
       "invalid type"},
      {"5", "struct VerifiedAsset"},
      {text + "x", "trailing"},
      {"", "EOF"},
  };
  for (const auto& c : cases) {
    auto r = json::from_text<VerifiedAsset>(c.text);
    if (c.error_part.empty()) {
      EXPECT_TRUE(r.ok()) << c.text << ": " << r.error();
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      // Looks for a part of the message, so the position or other detail around it may vary.
      EXPECT_NE(r.error().find(c.error_part), std::string::npos) << c.text << ": " << r.error();
    }
  }
}

// A complete pending slot made by hand, in a fresh HOME and TMPDIR, with a fake `open`.
struct Slot {
  TempHome home;
  FakeBin bin;
  const TestSigner signer;
  // Needs signer to be built first, so the two must keep this order.
  ScopedUpdaterSettings settings_{kBase, signer.public_key_b64()};
  VerifiedAsset asset;
  std::string installer_bytes = kInstaller;
  // Stays empty except where a case must hide the system's `open`. Declared last, so it is undone
  // first, while bin still exists.
  std::optional<testing::ScopedEnv> path;

  // Prepares the signed record in memory and puts nothing on disk; a test calls write() when it
  // wants the files there.
  Slot() {
    testing::add_recording_open(bin);
    set_version("0.5.0", "Norvix-Dock-0.5.0.dmg");
  }
  // Signs the current installer_bytes under a new version and name. The files on disk stay as they
  // were until write() is called.
  void set_version(const std::string& version, const std::string& name) {
    const RemoteAsset r = signer.asset(kBase, version, name, installer_bytes);
    asset = VerifiedAsset{"norvix-dock", version, r.name, r.platform, r.size, r.sha256, r.url, r.signature};
  }
  // The path follows the extension of the current asset's name, so changing the name to another
  // kind also moves the installer to another file.
  fs::path installer() const { return UpdaterService::pending_installer_path(installer_extension(asset.name)); }
  void write() const {
    write_file(installer(), installer_bytes);
    write_file(UpdaterService::pending_metadata_path(), json::to_compact(asset));
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(home.tmp())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(UpdaterApply, AValidSlotOpensTheInstaller) {
  Slot s;
  s.write();
  EXPECT_TRUE(UpdaterService::apply_pending_update());
  // The record is gone but the installer stays, because `open` has just been handed its path.
  EXPECT_EQ(s.files(), (std::vector<std::string>{"norvix-dock-pending-update.dmg"}));
  const auto calls = testing::wait_for_open(s.bin, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{s.installer().string()}));
  // The fake `open` notes the hash of the file it was given, which shows that the complete, signed
  // bytes were still in place at that moment.
  EXPECT_EQ(calls[0].sha256, s.asset.sha256);
  EXPECT_EQ(testing::log_records(),
            (std::vector<std::string>{"[INFO] Aplicando atualização pendente 0.5.0: " + s.installer().string()}));
  // The update is no longer pending: the next apply finds nothing and removes the installer.
  EXPECT_FALSE(UpdaterService::apply_pending_update());
  EXPECT_TRUE(s.files().empty());
}

// Each case starts from a valid slot and spoils one thing. A record that is missing, unreadable or
// a link is dropped silently, as is the whole slot without a key; a readable record that fails a
// check is dropped with a warning that gives the reason.
TEST(UpdaterApply, EachTamperedOrStaleSlotIsDiscarded) {
  const std::string discarded = "[WARN] Atualização pendente descartada: ";
  struct Case {
    const char* label;
    std::function<void(Slot&)> change;  // runs after the slot was written
    std::vector<std::string> logs;
    std::vector<std::string> files_left;
  };
  // Changes the record and writes it back without signing again, leaving the installer alone. A
  // change to a signed value therefore leaves the old signature behind.
  auto rewrite = [](std::function<void(VerifiedAsset&)> f) {
    return [f](Slot& s) {
      f(s.asset);
      write_file(UpdaterService::pending_metadata_path(), json::to_compact(s.asset));
    };
  };
  const std::vector<Case> cases = {
      {"nothing pending, a leftover installer",
       [](Slot&) { fs::remove(UpdaterService::pending_metadata_path()); },
       {},
       {}},
      {"empty metadata", [](Slot&) { write_file(UpdaterService::pending_metadata_path(), ""); }, {}, {}},
      {"metadata of another kind",
       [](Slot&) { write_file(UpdaterService::pending_metadata_path(), R"({"app":"x"})"); },
       {},
       {}},
      {"metadata not UTF-8",
       [](Slot& s) {
         std::string t = json::to_compact(s.asset);
         // The byte 0xFF never occurs in UTF-8. It goes inside the platform's text, so the JSON
         // structure around it stays intact.
         t.insert(t.find("macos"), "\xff");
         write_file(UpdaterService::pending_metadata_path(), t);
       },
       {},
       {}},
      {"no built-in key", [](Slot&) { settings::override_for_tests("UPDATE_PUBLIC_KEY", ""); }, {}, {}},
      {"same version as the running one",
       [](Slot& s) {
         // Signed afresh for 0.4.0, so signature, hash and size all agree and the version is the
         // one reason left to refuse it. An equal version is not newer.
         s.set_version("0.4.0", "Norvix-Dock-0.5.0.dmg");
         s.write();
       },
       {discarded + "Atualização pendente não é mais nova que a versão instalada."},
       {}},
      {"another app with an old version too",
       rewrite([](VerifiedAsset& a) {
         // Both values are wrong, and the message names the app: that check comes before the one
         // of the version.
         a.app = "other";
         a.version = "0.1.0";
       }),
       {discarded + "Atualização pendente pertence a outro app."},
       {}},
      {"address outside the server",
       rewrite([](VerifiedAsset& a) { a.url = "https://evil.test/x.dmg"; }),
       {discarded + "URL de atualização não confiável: deve pertencer ao servidor oficial de atualizações."},
       {}},
      {"signature of 64 other bytes",
       rewrite([](VerifiedAsset& a) { a.signature = testing::b64(std::string(64, 'z')); }),
       {discarded + "Assinatura da atualização não confere. Atualização recusada."},
       {}},
      {"signed size changed",
       rewrite([](VerifiedAsset& a) { a.size += 1; }),
       {discarded + "Assinatura da atualização não confere. Atualização recusada."},
       {}},
      {"installer with a flipped byte",
       [](Slot& s) {
         std::string b = s.installer_bytes;
         // One bit turns an 'I' into an 'H'. The length stays 70010, so the size check passes and
         // the hash has to catch it.
         b[100] ^= 1;
         write_file(s.installer(), b);
       },
       {discarded + "SHA-256 do arquivo baixado não confere com o assinado."},
       {}},
      {"installer with one byte more",
       [](Slot& s) { write_file(s.installer(), s.installer_bytes + "x"); },
       {discarded + "Tamanho do arquivo baixado (70011 bytes) difere do assinado (70010 bytes)."},
       {}},
      {"installer removed",
       [](Slot& s) { fs::remove(s.installer()); },
       {discarded + "Arquivo de atualização não encontrado após download."},
       {}},
      {"installer replaced by a link to the right bytes",
       [](Slot& s) {
         // The copy lies outside the temporary directory, so files() does not list it. Even with
         // the right bytes behind it, a link counts as no installer.
         write_file(s.home.home() / "copy.dmg", s.installer_bytes);
         fs::remove(s.installer());
         fs::create_symlink(s.home.home() / "copy.dmg", s.installer());
       },
       {discarded + "Arquivo de atualização não encontrado após download."},
       {}},
      {"metadata replaced by a link to valid metadata",
       [](Slot& s) {
         write_file(s.home.home() / "meta.json", json::to_compact(s.asset));
         fs::remove(UpdaterService::pending_metadata_path());
         fs::create_symlink(s.home.home() / "meta.json", UpdaterService::pending_metadata_path());
       },
       {},
       {}},
      {"a Windows installer",
       [](Slot& s) {
         // write() will use the .msi name from now on, so the old .dmg has to go first or it would
         // lie beside the new file.
         fs::remove(s.installer());
         s.set_version("0.5.0", "Norvix-Dock-0.5.0.msi");
         // This slot passes the checks, so its record is used up before the kind is refused. That
         // is why the installer stays behind here, unlike in the discarded cases.
         s.write();
       },
       {"[WARN] Instalador inesperado para macOS."},
       {"norvix-dock-pending-update.msi"}},
      {"open cannot be started",
       [](Slot& s) {
         // Both steps are needed: without the fake, the search would go on to the system's `open`.
         fs::remove(s.bin.dir() / "open");
         s.path.emplace("PATH", s.bin.dir().string());  // no system `open` either
       },
       {"[WARN] Erro ao abrir DMG de atualização no macOS: No such file or directory (os error 2)"},
       {"norvix-dock-pending-update.dmg"}},
  };
  for (const auto& c : cases) {
    // A new slot for each case, so files, logs and recorded calls do not carry over from the case
    // before.
    Slot s;
    s.write();
    c.change(s);
    EXPECT_FALSE(UpdaterService::apply_pending_update()) << c.label;
    EXPECT_EQ(testing::log_records(), c.logs) << c.label;
    EXPECT_EQ(s.files(), c.files_left) << c.label;
    EXPECT_TRUE(s.bin.calls("open").empty()) << c.label;
  }
}

// Fake curl: the manifest for the 10-argument request; for a download, the payload written to
// the partial file after a pause, noting whether another download was running at the same time.
struct DownloadBench {
  TempHome home;
  FakeBin bin;
  const TestSigner signer;
  ScopedUpdaterSettings settings_{kBase, signer.public_key_b64()};
  testing::TempDir work;
  RemoteAsset asset = signer.asset(kBase, "0.5.0", "Norvix-Dock-0.5.0.dmg", kInstaller);

  DownloadBench() {
    // Value is declared at the end of the struct and can still be used here, because the body of a
    // constructor sees the complete class. Only the required keys and the assets are written.
    Value m = {{"schema", 1}, {"app", "norvix-dock"}, {"version", "0.5.0"}};
    m["assets"] = json::to_value(std::vector<RemoteAsset>{asset});
    write_file(work / "latest.json", json::dump_compact(m));
    write_file(work / "payload", kInstaller);
    const std::string w = work.path().string();
    testing::add_recording_open(bin);
    // mkdir both tests and takes the mark in one step, so two downloads cannot both believe they
    // are alone; the second one leaves "overlap" behind. The pause makes such a meeting likely.
    // Argument 11 is the partial file after -o, and it needs the braces, as $11 would mean $1
    // followed by a 1.
    bin.add_script("curl", "if [ \"$#\" -eq 10 ]; then cat '" + w +
                               "/latest.json'; exit 0; fi\n"
                               "if ! mkdir '" +
                               w + "/busy' 2>/dev/null; then touch '" + w +
                               "/overlap'; fi\n"
                               "sleep 0.3\ncat '" +
                               w + "/payload' > \"${11}\"\nrmdir '" + w + "/busy'\n");
  }
  using Value = json::Value;
};

TEST(UpdaterDownloads, ConcurrentDownloadsAreSerialised) {
  DownloadBench b;
  // Sized before the threads start, so the vector never moves, and each thread writes just its own
  // element. Starting with errors means that a result which was never set fails the test.
  std::vector<Result<std::string>> results(3, err(""));
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      results[i] =
          i == 2 ? UpdaterService::download_and_launch_installer("") : UpdaterService::download_update_silent("");
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_TRUE(r.ok()) << r.error();
  // Two silent downloads share one partial file and the third uses another, yet no two may run at
  // once, whichever road they take.
  EXPECT_FALSE(fs::exists(b.work / "overlap"));
  EXPECT_EQ(read_file(UpdaterService::pending_installer_path("dmg")), kInstaller);
  EXPECT_EQ(read_file(b.home.tmp() / "norvix-dock-update-setup.dmg"), kInstaller);
  // The second silent download replaced the slot of the first. That it can still be applied shows
  // the installer and the record left on disk belong together.
  EXPECT_TRUE(UpdaterService::apply_pending_update());
  // One opening comes from the download that launches its installer, the other from applying the
  // slot.
  EXPECT_EQ(testing::wait_for_open(b.bin, 2).size(), 2u);
}

TEST(UpdaterDownloads, CurlGetsTheTwelveArgumentsOfEachRoad) {
  DownloadBench b;
  ASSERT_TRUE(UpdaterService::download_update_silent(" " + b.asset.url + "\n").ok());
  ASSERT_TRUE(UpdaterService::download_and_launch_installer("").ok());
  // The two roads differ in the time limit and the partial file alone. The address is expected
  // without the blanks that the first call put around it.
  auto download = [&](const std::string& limit, const fs::path& partial) {
    return std::vector<std::string>{
        "-sSfL",      "--proto", "=https", "--proto-redir",  "=https",   "-A", "Norvix-Dock-Updater",
        "--max-time", limit,     "-o",     partial.string(), b.asset.url};
  };
  const auto calls = b.bin.calls("curl");
  ASSERT_EQ(calls.size(), 4u);  // manifest and download, for each road
  EXPECT_EQ(calls[0].args.size(), 10u);
  // The silent road allows 180 seconds, the one that opens the installer 120. Each writes to a
  // name ending in .part first, so an unfinished file never bears the final name.
  EXPECT_EQ(calls[1].args, download("180", b.home.tmp() / "norvix-dock-pending-update.dmg.part"));
  EXPECT_EQ(calls[2].args.size(), 10u);
  EXPECT_EQ(calls[3].args, download("120", b.home.tmp() / "norvix-dock-update-setup.dmg.part"));
  EXPECT_EQ(testing::wait_for_open(b.bin, 1).size(), 1u);  // the opened installer, before the fakes go
}

TEST(UpdaterDownloads, FilesArePrivateAndLinksAtTheirNamesAreNotFollowed) {
  DownloadBench b;
  write_file(b.work / "victim", "keep");
  for (const char* n :
       {"norvix-dock-pending-update.dmg.part", "norvix-dock-update-setup.dmg.part", "norvix-dock-update-setup.dmg"}) {
    // Had one of these links been followed, the payload would have replaced the victim's "keep".
    fs::create_symlink(b.work / "victim", b.home.tmp() / n);
  }
  ::umask(022);
  auto silent = UpdaterService::download_update_silent(b.asset.url);
  ASSERT_TRUE(silent.ok()) << silent.error();
  auto setup = UpdaterService::download_and_launch_installer(b.asset.url);
  ASSERT_TRUE(setup.ok()) << setup.error();
  EXPECT_EQ(read_file(b.work / "victim"), "keep");
  // Under the umask 022 a file created in the usual way would get 0644, so 0600 shows that the
  // mode was set on purpose.
  EXPECT_EQ(mode_of(UpdaterService::pending_installer_path("dmg")), 0600u);
  EXPECT_EQ(mode_of(UpdaterService::pending_metadata_path()), 0600u);
  EXPECT_EQ(mode_of(b.home.tmp() / "norvix-dock-update-setup.dmg"), 0600u);
  // symlink_status does not follow links; testing the path directly would also succeed for a link
  // to a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(b.home.tmp() / "norvix-dock-update-setup.dmg")));
  EXPECT_EQ(testing::wait_for_open(b.bin, 1).size(), 1u);
}

TEST(UpdaterDownloads, AFailedMetadataWriteEmptiesTheSlot) {
  DownloadBench b;
  fs::create_directory(UpdaterService::pending_metadata_path());  // the rename onto it fails
  auto r = UpdaterService::download_update_silent("");
  ASSERT_FALSE(r.ok());
  // rfind with position 0 can match only at the start, so this tests for a prefix. The system's
  // reason after it is left open.
  EXPECT_EQ(r.error().rfind("Falha ao registrar atualização pendente: ", 0), 0u) << r.error();
  // The installer was already in place when the record failed. It must be removed again, so that
  // the slot never holds an installer without its record.
  EXPECT_FALSE(fs::exists(UpdaterService::pending_installer_path("dmg")));
}

}  // namespace
}  // namespace norvix
