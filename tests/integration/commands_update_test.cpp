// Applying a pending update through the command surface: `restart_and_update` and the
// status-bar item quit, over a pending slot signed with this suite's own key and a fake `open`.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "commands_runner_client.hpp"
#include "json/record.hpp"
#include "support/updater_signing.hpp"
#include "updater/updater.hpp"

namespace norvix::testing {
namespace {

namespace fs = std::filesystem;

const std::string kBase = "https://updates.example.test/norvix-dock/";
const std::string kNothingPending = "Nenhuma atualização pendente encontrada para instalar.";
const std::string kDiscarded = "[WARN] Atualização pendente descartada: ";

// A fresh HOME and TMPDIR, a fake `open` first on PATH, and a pending slot as a background
// download leaves it: the installer and its verified description, compact JSON, beside it.
struct PendingUpdate {
  TempHome home;
  FakeBin bin;
  const TestSigner signer;
  std::string installer_bytes = std::string(70000, 'I') + "disk image";  // more than one read block
  VerifiedAsset asset;

  PendingUpdate() {
    add_recording_open(bin);
    sign("0.5.0", "Norvix-Dock-0.5.0.dmg", signer);
  }
  void sign(const std::string& version, const std::string& name, const TestSigner& by) {
    const RemoteAsset r = by.asset(kBase, version, name, installer_bytes);
    asset = VerifiedAsset{"norvix-dock", version, r.name, r.platform, r.size, r.sha256, r.url, r.signature};
  }
  fs::path metadata() const { return home.tmp() / "norvix-dock-pending-update.json"; }
  fs::path installer() const {
    return home.tmp() / ("norvix-dock-pending-update." + std::string(installer_extension(asset.name)));
  }
  void write() const {
    write_file(installer(), installer_bytes);
    write_file(metadata(), json::to_compact(asset));
  }
  // The runner trusts this suite's key and server, never the built-in ones.
  std::vector<std::string> options() const {
    return {"--set", "UPDATE_BASE_URL=" + kBase, "--set", "UPDATE_PUBLIC_KEY=" + signer.public_key_b64()};
  }
  std::vector<std::string> tmp_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(home.tmp())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The status-bar quit reads the settings file afresh, so editing it on disk is enough.
  void set_auto_update(const Json& value) const {
    const fs::path file = home.data_dir() / "config.json";
    Json config = Json::parse(read_file(file));
    if (value.is_discarded())
      config.erase("auto_update_on_restart");
    else
      config["auto_update_on_restart"] = value;
    write_file(file, config.dump(2));
  }
  void expect_opened_once() const {
    const auto calls = wait_for_open(bin, 1);
    ASSERT_EQ(bin.calls("open").size(), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{installer().string()}));
    EXPECT_EQ(calls[0].sha256, asset.sha256);  // the installer was still whole when `open` ran
  }
};

TEST(CommandsUpdate, RestartAndUpdateOpensAValidPendingInstallerThenEnds) {
  PendingUpdate p;
  p.write();
  CommandRunner runner(p.options());
  const Answer a = runner.call("restart_and_update");
  EXPECT_TRUE(a.events.empty());
  EXPECT_EQ(a.last, (Json{{"reply", nullptr}}));
  EXPECT_EQ(runner.next_line(), (Json{{"exit", 0}}));
  EXPECT_EQ(runner.wait_exit(), 0);
  p.expect_opened_once();
  // No longer pending: the description is gone, the installer stays while the system opens it.
  EXPECT_EQ(p.tmp_files(), (std::vector<std::string>{"norvix-dock-pending-update.dmg"}));
  EXPECT_EQ(log_records(),
            (std::vector<std::string>{"[INFO] Aplicando atualização pendente 0.5.0: " + p.installer().string()}));
}

TEST(CommandsUpdate, RestartAndUpdateWithoutAnApplicableUpdateFailsAndKeepsRunning) {
  struct Case {
    const char* label;
    std::function<void(PendingUpdate&)> prepare;  // the slot is written first unless it clears it
    std::vector<std::string> logs;
    std::vector<std::string> files_left;
  };
  const std::vector<Case> cases = {
      {"nothing pending",
       [](PendingUpdate& p) {
         fs::remove(p.metadata());
         fs::remove(p.installer());
       },
       {},
       {}},
      {"a description that is not one", [](PendingUpdate& p) { write_file(p.metadata(), "{}"); }, {}, {}},
      {"installer changed after the download",
       [](PendingUpdate& p) {
         std::string b = p.installer_bytes;
         b[100] ^= 1;
         write_file(p.installer(), b);
       },
       {kDiscarded + "SHA-256 do arquivo baixado não confere com o assinado."},
       {}},
      {"signed with another key",
       [](PendingUpdate& p) {
         p.sign("0.5.0", p.asset.name, TestSigner(0x11));
         p.write();
       },
       {kDiscarded + "Assinatura da atualização não confere. Atualização recusada."},
       {}},
      {"the running version",
       [](PendingUpdate& p) {
         p.sign("0.4.0", p.asset.name, p.signer);
         p.write();
       },
       {kDiscarded + "Atualização pendente não é mais nova que a versão instalada."},
       {}},
      {"a Windows installer",
       [](PendingUpdate& p) {
         fs::remove(p.installer());
         p.sign("0.5.0", "Norvix-Dock-0.5.0.msi", p.signer);
         p.write();
       },
       {"[WARN] Instalador inesperado para macOS."},
       {"norvix-dock-pending-update.msi"}},
  };
  for (const auto& c : cases) {
    PendingUpdate p;
    p.write();
    c.prepare(p);
    CommandRunner runner(p.options());
    EXPECT_EQ(runner.quiet_call("restart_and_update"), (Json{{"error", kNothingPending}})) << c.label;
    EXPECT_EQ(p.tmp_files(), c.files_left) << c.label;
    // The program keeps running and answers the next request.
    EXPECT_TRUE(runner.quiet_call("load_config").contains("reply")) << c.label;
    EXPECT_EQ(runner.wait_exit(), 0) << c.label;
    EXPECT_EQ(log_records(), c.logs) << c.label;
    EXPECT_TRUE(p.bin.calls("open").empty()) << c.label;
  }
}

TEST(CommandsUpdate, DownloadCommandsAnswerTheirSentenceAndThePath) {
  PendingUpdate p;
  // A fake curl that serves the manifest of 0.5.0 and the installer that p has signed.
  TempDir served;
  LatestJson manifest;
  manifest.schema = 1;
  manifest.app = "norvix-dock";
  manifest.version = "0.5.0";
  manifest.assets = {
      RemoteAsset{p.asset.name, p.asset.platform, p.asset.size, p.asset.sha256, p.asset.url, p.asset.signature}};
  write_file(served.path() / "latest.json", json::to_compact(manifest));
  write_file(served.path() / "installer", p.installer_bytes);
  p.bin.add_script("curl", "served='" + served.path().string() +
                               "'\nout=''\nwhile [ $# -gt 1 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\n"
                               "case \"$1\" in *latest.json) cat \"$served/latest.json\" ;; "
                               "*) cat \"$served/installer\" > \"$out\" ;; esac");
  CommandRunner runner(p.options());
  EXPECT_EQ(runner.call("download_update_silent", {{"downloadUrl", p.asset.url}}).last,
            (Json{{"reply", "Atualização baixada silenciosamente: " + p.installer().string()}}));
  EXPECT_EQ(read_file(p.installer()), p.installer_bytes);
  const fs::path setup = p.home.tmp() / "norvix-dock-update-setup.dmg";
  EXPECT_EQ(runner.call("install_update", {{"downloadUrl", p.asset.url}}).last,
            (Json{{"reply", "Instalador iniciado: " + setup.string()}}));
  EXPECT_EQ(runner.wait_exit(), 0);
  const auto opened = wait_for_open(p.bin, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args, (std::vector<std::string>{setup.string()}));
}

TEST(CommandsUpdate, QuitAppliesAPendingUpdateUnlessSwitchedOff) {
  struct Case {
    const char* label;
    Json value;  // the stored auto_update_on_restart; discarded leaves the key out
    bool pending;
    bool applied;
  };
  const std::vector<Case> cases = {
      {"absent", Json(Json::value_t::discarded), true, true},
      {"null", nullptr, true, true},
      {"true", true, true, true},
      {"false", false, true, false},
      {"nothing pending", nullptr, false, false},
  };
  for (const auto& c : cases) {
    PendingUpdate p;
    if (c.pending) p.write();
    CommandRunner runner(p.options());
    runner.state();  // the start-up step has written the settings file
    p.set_auto_update(c.value);
    const Answer a = runner.send(Json{{"tray", "quit"}});
    EXPECT_TRUE(a.events.empty()) << c.label;
    EXPECT_EQ(a.last, (Json{{"exit", 0}})) << c.label;
    EXPECT_EQ(runner.wait_exit(), 0) << c.label;
    if (c.applied) {
      p.expect_opened_once();
      EXPECT_EQ(p.tmp_files(), (std::vector<std::string>{"norvix-dock-pending-update.dmg"})) << c.label;
      continue;
    }
    if (!c.pending) {
      EXPECT_TRUE(p.tmp_files().empty());
      EXPECT_TRUE(p.bin.calls("open").empty());
      continue;
    }
    // Switched off: the slot stays as it was, and restart_and_update still applies it.
    EXPECT_EQ(p.tmp_files(),
              (std::vector<std::string>{"norvix-dock-pending-update.dmg", "norvix-dock-pending-update.json"}));
    EXPECT_EQ(read_file(p.metadata()), json::to_compact(p.asset));
    EXPECT_TRUE(log_records().empty());
    CommandRunner again(p.options());
    EXPECT_EQ(again.quiet_call("restart_and_update"), (Json{{"reply", nullptr}}));
    EXPECT_EQ(again.next_line(), (Json{{"exit", 0}}));
    EXPECT_EQ(again.wait_exit(), 0);
    p.expect_opened_once();
  }
}

}  // namespace
}  // namespace norvix::testing
