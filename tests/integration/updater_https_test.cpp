// The self-updater end to end: a real HTTPS server on 127.0.0.1 (openssl s_server with a
// throwaway CA made here, trusted by curl through CURL_CA_BUNDLE) serves the manifest and a
// signed installer; a fake `open` records what it was given. HOME and TMPDIR are temporary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "json/record.hpp"
#include "support/harness.hpp"
#include "support/process.hpp"
#include "support/updater_signing.hpp"
#include "support/waiting.hpp"
#include "updater/updater.hpp"

namespace norvix {
namespace {

namespace fs = std::filesystem;
using json::Value;
using testing::read_file;
using testing::TestSigner;
using testing::write_file;

// The ASSERT macros return from this helper only, so a failed command marks the test as failed
// while the caller carries on. They need a function returning void, which is why the checks sit
// here and not in the constructor that uses them.
void run_openssl(const std::vector<std::string>& args) {
  auto out = process::output(process::Command{"openssl", args, {}});
  ASSERT_TRUE(out.ok()) << out.error();
  ASSERT_TRUE(out->success) << out->stderr_bytes;
}

// openssl s_server -HTTP: each served file holds the whole response, status line included.
class HttpsServer {
 public:
  // Builds the trust chain in the order each step needs: the CA key and certificate, the server's
  // key and request, the server certificate signed by that CA, and then the running server.
  HttpsServer() {
    const fs::path d = pki_.path();
    // The -nodes option leaves the private keys unencrypted, so no command, s_server included,
    // stops to ask for a passphrase.
    const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // Puts the shared key options between head and tail: {"req"} becomes req -newkey ec ... -nodes
    // followed by the -keyout and -out arguments.
    auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
      head.insert(head.end(), ec.begin(), ec.end());
      head.insert(head.end(), tail.begin(), tail.end());
      return head;
    };
    run_openssl(with({"req", "-x509"},
                     {"-keyout", d / "ca.key", "-out", d / "ca.pem", "-days", "1", "-subj", "/CN=Norvix Test CA",
                      "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}));
    run_openssl(with({"req"}, {"-keyout", d / "srv.key", "-out", d / "srv.csr", "-subj", "/CN=127.0.0.1"}));
    // The client connects by IP address, so the certificate has to carry that address as an IP
    // subjectAltName. The extensions go in through this file when the CA signs, because the
    // request itself holds only the subject.
    write_file(d / "ext.cnf", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    run_openssl({"x509", "-req", "-in", d / "srv.csr", "-CA", d / "ca.pem", "-CAkey", d / "ca.key", "-CAcreateserial",
                 "-out", d / "srv.pem", "-days", "1", "-extfile", d / "ext.cnf"});
    // Comes last because the server loads srv.pem and srv.key when it starts.
    start();
  }
  // The guard matters because kill with pid -1 would signal every process the user may signal.
  // Waiting reaps the child, and since members are destroyed after this body, the server has ended
  // before its folders are removed.
  ~HttpsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  // A copy would hold the same pid, and both destructors would then signal and wait for one
  // process.
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  std::string ca_bundle() const { return (pki_.path() / "ca.pem").string(); }
  // Ends in a slash so that a file name can be appended directly. It is meaningful only after
  // start() has stored the port.
  std::string base_url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/norvix-dock/"; }

  // Replaces the response for one name, effective from the next request without a restart. Extra
  // headers must each end in \r\n because they are pasted in before Content-Length. The name may
  // contain a subfolder, as in "mirror/x.dmg", since write_file creates missing parents.
  void serve(const std::string& name, const std::string& body, const std::string& status = "200 OK",
             const std::string& headers = "") {
    write_file(www_.path() / "norvix-dock" / name,
               "HTTP/1.0 " + status + "\r\nContent-Type: application/octet-stream\r\n" + headers +
                   "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }

 private:
  // Asks for port 0 so that the system picks a free one, then learns the number from the server's
  // own output.
  void start() {
    // All strings are built before the fork, so the child has only system calls left to make
    // before it becomes openssl.
    const std::string out = (pki_.path() / "server.out").string();
    const std::string cert = (pki_.path() / "srv.pem").string();
    const std::string key = (pki_.path() / "srv.key").string();
    const std::string root = www_.path().string();
    pid_ = ::fork();
    if (pid_ == 0) {
      // With -HTTP, request paths are resolved against the working directory, so
      // /norvix-dock/latest.json is read from that subfolder of www_. Leaving through _exit keeps
      // the child from running the test program's exit handlers.
      if (::chdir(root.c_str()) != 0) ::_exit(127);
      // Both output streams go to one file, which the parent polls for the port and prints if the
      // server never gets ready.
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::execlp("openssl", "openssl", "s_server", "-HTTP", "-accept", "127.0.0.1:0", "-cert", cert.c_str(), "-key",
               key.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid_, 0);
    testing::until([&] {
      const std::string text = read_file(out);
      const size_t at = text.find("ACCEPT 127.0.0.1:");
      // Waits for the end of the line as well, because a half-written line could give a cut-off
      // port, such as 543 for 54321.
      if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
      // The searched text is 17 characters long, so the digits start right after it, and stoi
      // stops at the line end.
      port_ = std::stoi(text.substr(at + 17));
      return true;
    });
    // The port is still 0 if the wait ended without an ACCEPT line; the server's output then
    // explains why.
    ASSERT_NE(port_, 0) << read_file(out);
  }

  testing::TempDir pki_;
  testing::TempDir www_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Binary content of 200000 bytes. 131 and the prime 251 share no factor, so every value from 0 to
// 250 appears in each run of 251 bytes (0, 131, 11, ...), including NUL and line ends that a
// text-mode copy could damage.
const std::string kInstaller = [] {
  std::string s;
  for (int i = 0; i < 200000; ++i) s += static_cast<char>((i * 131) % 251);
  return s;
}();

// One server lives for the whole suite, while home folder, fake programs, environment and settings
// are new for each test. Served files outlast a test, so each test must publish what it relies on.
// The members initialise in declaration order and build on one another: settings_ needs signer,
// and asset needs signer, base and name.
class UpdaterHttpsTest : public ::testing::Test {
 protected:
  // Runs before the first fixture object exists, so the member initialisers below may dereference
  // server_.
  static void SetUpTestSuite() { server_ = new HttpsServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  HttpsServer& server() { return *server_; }
  testing::TempHome home;
  testing::FakeBin bin;
  testing::ScopedEnv ca{"CURL_CA_BUNDLE", server_->ca_bundle()};
  // Together with the three variables unset below, this keeps a proxy configured on the machine
  // from catching requests meant for the local server.
  testing::ScopedEnv no_proxy{"NO_PROXY", "127.0.0.1"};
  testing::ScopedEnv https_proxy{"https_proxy", std::nullopt};
  testing::ScopedEnv https_proxy_upper{"HTTPS_PROXY", std::nullopt};
  testing::ScopedEnv all_proxy{"ALL_PROXY", std::nullopt};
  const TestSigner signer;
  testing::ScopedUpdaterSettings settings_{server_->base_url(), signer.public_key_b64()};
  const std::string base = server_->base_url();
  const std::string name = "Norvix-Dock-0.5.0-x64.dmg";
  const RemoteAsset asset = signer.asset(base, "0.5.0", name, kInstaller);

  // The recording program has to be in place before a test launches an installer, or the real open
  // would be run.
  void SetUp() override { testing::add_recording_open(bin); }

  // The manifest of version 0.5.0 with the chosen asset among others that must not be chosen.
  void publish(const std::vector<RemoteAsset>& chosen, const std::string& version = "0.5.0") {
    std::vector<RemoteAsset> assets = {
        signer.asset(base, version, "Norvix-Dock-universal.dmg", "universal", "macos-universal"),
        signer.asset(base, version, "Uninstall-Norvix-Dock.dmg", "uninstaller"),
        signer.asset(base, version, "Norvix-Dock.zip", "zip archive")};
    // The chosen asset goes in second, so picking simply the first or the last entry would fail
    // the tests.
    assets.insert(assets.begin() + 1, chosen.begin(), chosen.end());
    // The page_url here deliberately differs from the server's address: the expected check results
    // carry base instead, so this value must not get through.
    Value m = {{"schema", 1},
               {"app", "norvix-dock"},
               {"version", version},
               {"tag_name", "v" + version},
               {"published_at", "2024-06-01T10:00:00Z"},
               {"notes", "Correções"},
               {"page_url", "https://elsewhere.test/releases"}};
    m["assets"] = json::to_value(assets);
    server().serve("latest.json", json::dump_pretty(m));
  }
  void publish_installer(const std::string& body) { server().serve(name, body); }

  // Lists everything in the temporary folder, so a forgotten partial file shows up too. Sorting is
  // needed because directory order is unspecified.
  std::vector<std::string> temp_files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(home.tmp())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Folds success and failure into one string, so tests can compare either outcome with a single
  // EXPECT_EQ.
  std::string check() {
    auto r = UpdaterService::check_for_update();
    return r ? r->body() : "error: " + r.error();
  }
  // The record is compared as text, so field order and the absence of spaces count as well as the
  // values. The size is that of kInstaller.
  std::string pending_record() const {
    return R"({"app":"norvix-dock","version":"0.5.0","name":")" + name +
           R"(","platform":"macos-x64","size":200000,)"
           R"("sha256":")" +
           asset.sha256 + R"(","url":")" + asset.url + R"(","signature":")" + asset.signature + R"("})";
  }

  static HttpsServer* server_;
};

HttpsServer* UpdaterHttpsTest::server_ = nullptr;

TEST_F(UpdaterHttpsTest, CheckWithAndWithoutAnUpdate) {
  publish({asset});
  EXPECT_EQ(check(),
            R"({"current_version":"0.4.0","latest_version":"0.5.0","has_update":true,"release_notes":"Correções",)"
            R"("download_url":")" +
                asset.url + R"(","asset_name":")" + name + R"(","published_at":"2024-06-01T10:00:00Z","page_url":")" +
                base + R"(","auto_update_enabled":true})");
  // The same version as the installed 0.4.0 is no update, and the download fields turn null
  // although the manifest offers a properly signed asset.
  publish({signer.asset(base, "0.4.0", name, kInstaller)}, "0.4.0");
  EXPECT_EQ(check(),
            R"({"current_version":"0.4.0","latest_version":"0.4.0","has_update":false,"release_notes":"Correções",)"
            R"("download_url":null,"asset_name":null,"published_at":"2024-06-01T10:00:00Z","page_url":")" +
                base + R"(","auto_update_enabled":true})");
  server().serve("latest.json", "", "404 Not Found");
  EXPECT_EQ(check(), "error: Não foi possível consultar o servidor de atualizações.");
  // A redirect that leaves HTTPS ends in the same error as a failed request.
  server().serve("latest.json", "", "302 Found", "Location: http://127.0.0.1:9/norvix-dock/latest.json\r\n");
  EXPECT_EQ(check(), "error: Não foi possível consultar o servidor de atualizações.");
}

TEST_F(UpdaterHttpsTest, EveryRefusalOfTheAddressAndSignatureRules) {
  // Alters a copy of the valid asset, so that every other field stays good and the case shows one
  // rule at work.
  auto changed = [&](std::function<void(RemoteAsset&)> f) {
    RemoteAsset a = asset;
    f(a);
    return a;
  };
  // Signs the altered name and digest again, so the refusal comes from the format rules and not
  // from a signature mismatch. The address is a plain x.dmg because a space in it would trigger
  // the address rule first.
  auto resigned = [&](const std::string& n, const std::string& sha) {
    RemoteAsset a = asset;
    a.name = n;
    a.sha256 = sha;
    a.url = base + "x.dmg";
    a.signature = signer.sign(TestSigner::signed_text("0.5.0", n, sha, a.size));
    return a;
  };
  const std::string host = base.substr(8);  // "127.0.0.1:PORT/norvix-dock/"
  const struct {
    const char* label;
    RemoteAsset asset;
    std::string message;
  } cases[] = {
      {"another server", changed([&](RemoteAsset& a) { a.url = "https://127.0.0.2/norvix-dock/" + name; }),
       "URL de atualização não confiável: deve pertencer ao servidor oficial de atualizações."},
      {"plain HTTP", changed([&](RemoteAsset& a) { a.url = "http://" + host + name; }),
       "URL de atualização não confiável: deve pertencer ao servidor oficial de atualizações."},
      {"not an installer", changed([&](RemoteAsset& a) { a.url = base + name + "?x=1"; }),
       "Formato de instalador inválido: apenas .exe, .msi ou .dmg são permitidos."},
      {"a space", changed([&](RemoteAsset& a) { a.url = base + "a b.dmg"; }),
       "URL de download contém caracteres inválidos."},
      {"two dots", changed([&](RemoteAsset& a) { a.url = base + "../x.dmg"; }),
       "URL de download contém caracteres inválidos."},
      {"version changed", changed([&](RemoteAsset& a) {
         // The signature is genuine but covers 0.5.1 while the manifest says 0.5.0, which shows
         // that the version is part of what is signed.
         a.signature = signer.sign(TestSigner::signed_text("0.5.1", name, a.sha256, a.size));
       }),
       "Assinatura da atualização não confere. Atualização recusada."},
      {"another key", changed([&](RemoteAsset& a) {
         a.signature = TestSigner(7).sign(TestSigner::signed_text("0.5.0", name, a.sha256, a.size));
       }),
       "Assinatura da atualização não confere. Atualização recusada."},
      {"name with a space", resigned("Norvix Dock.dmg", asset.sha256),
       "Nome do arquivo de atualização contém caracteres não permitidos."},
      {"upper-case digest", resigned(name, std::string(64, 'A')),
       "SHA-256 do arquivo de atualização em formato inválido."},
      {"signature not Base64", changed([](RemoteAsset& a) { a.signature = "@" + a.signature.substr(1); }),
       "Assinatura da atualização inválida (base64)."},
      {"signature of 65 bytes", changed([](RemoteAsset& a) { a.signature = testing::b64(std::string(65, 's')); }),
       "Assinatura da atualização inválida (tamanho)."},
  };
  // Only the manifest is replaced: every refusal has to come from the check itself, before any
  // download.
  for (const auto& c : cases) {
    publish({c.asset});
    EXPECT_EQ(check(), "error: " + c.message) << c.label;
  }
}

TEST_F(UpdaterHttpsTest, BackgroundDownloadWritesTheExactPendingRecord) {
  publish({asset});
  publish_installer(kInstaller);
  auto r = UpdaterService::download_update_silent(asset.url);
  ASSERT_TRUE(r.ok()) << r.error();
  const fs::path installer = home.tmp() / "norvix-dock-pending-update.dmg";
  EXPECT_EQ(*r, installer.string());
  // Exactly these two files: no partial download may remain beside them.
  EXPECT_EQ(temp_files(),
            (std::vector<std::string>{"norvix-dock-pending-update.dmg", "norvix-dock-pending-update.json"}));
  EXPECT_EQ(read_file(installer), kInstaller);
  EXPECT_EQ(read_file(home.tmp() / "norvix-dock-pending-update.json"), pending_record());
  EXPECT_EQ(testing::log_records(),
            (std::vector<std::string>{"[INFO] Atualização 0.5.0 baixada e conferida: " + installer.string()}));

  // A request for an address the fresh manifest no longer offers leaves the slot alone.
  auto changed = UpdaterService::download_update_silent(base + "Norvix-Dock-0.4.9-x64.dmg");
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error(), "A atualização mudou desde a última verificação. Verifique novamente.");
  EXPECT_EQ(read_file(home.tmp() / "norvix-dock-pending-update.json"), pending_record());
}

TEST_F(UpdaterHttpsTest, FailedDownloadsLeaveNoFileBehind) {
  std::string flipped = kInstaller;
  // Flips a single bit and keeps the length at 200000, so the size check passes and only the
  // digest can catch it.
  flipped[123456] ^= 0x20;
  const struct {
    const char* label;
    std::function<void()> serve;
    std::string message;
  } cases[] = {
      {"404", [&] { server().serve(name, "not here", "404 Not Found"); },
       "Não foi possível concluir o download do instalador."},
      {"redirect to plain HTTP",
       [&] { server().serve(name, "", "302 Found", "Location: http://127.0.0.1:9/norvix-dock/x.dmg\r\n"); },
       "Não foi possível concluir o download do instalador."},
      {"one byte more", [&] { publish_installer(kInstaller + "!"); },
       "Tamanho do arquivo baixado (200001 bytes) difere do assinado (200000 bytes)."},
      {"one byte flipped", [&] { publish_installer(flipped); },
       "SHA-256 do arquivo baixado não confere com o assinado."},
  };
  // The manifest stays valid throughout; only the installer response varies from case to case.
  publish({asset});
  for (const auto& c : cases) {
    // An earlier pending update is gone once a new download starts, whatever its outcome.
    write_file(home.tmp() / "norvix-dock-pending-update.dmg", "old");
    write_file(home.tmp() / "norvix-dock-pending-update.json", "{}");
    write_file(home.tmp() / "norvix-dock-pending-update.dmg.part", "left by a crash");
    c.serve();
    auto r = UpdaterService::download_update_silent("");
    ASSERT_FALSE(r.ok()) << c.label;
    EXPECT_EQ(r.error(), c.message) << c.label;
    EXPECT_EQ(temp_files(), std::vector<std::string>{}) << c.label;
    // The immediate install meets the same response and must fail with the same message, again
    // leaving nothing behind.
    auto setup = UpdaterService::download_and_launch_installer(asset.url);
    ASSERT_FALSE(setup.ok()) << c.label;
    EXPECT_EQ(setup.error(), c.message) << c.label;
    EXPECT_EQ(temp_files(), std::vector<std::string>{}) << c.label;
  }
  EXPECT_TRUE(bin.calls("open").empty());
}

TEST_F(UpdaterHttpsTest, ImmediateInstallOpensTheVerifiedBytesAndKeepsThePendingSlot) {
  // Dummy contents suffice for the pending slot, since this path must neither use nor replace it.
  write_file(home.tmp() / "norvix-dock-pending-update.dmg", "pending");
  write_file(home.tmp() / "norvix-dock-pending-update.json", "{}");
  publish({asset});
  // A redirect within HTTPS is followed.
  server().serve(name, "", "302 Found", "Location: " + base + "mirror/" + name + "\r\n");
  server().serve("mirror/" + name, kInstaller);
  // The blanks around the address are tolerated and do not stop it from matching the manifest's.
  auto r = UpdaterService::download_and_launch_installer(" " + asset.url + " ");
  ASSERT_TRUE(r.ok()) << r.error();
  const fs::path setup = home.tmp() / "norvix-dock-update-setup.dmg";
  EXPECT_EQ(*r, setup.string());
  // The fake open runs as a separate process, so its record may appear only after the call has
  // returned.
  const auto opened = testing::wait_for_open(bin, 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].args, std::vector<std::string>{setup.string()});
  EXPECT_EQ(opened[0].sha256, asset.sha256);
  EXPECT_EQ(read_file(home.tmp() / "norvix-dock-pending-update.dmg"), "pending");
  EXPECT_EQ(testing::log_records(),
            (std::vector<std::string>{"[INFO] SHA-256 conferido para " + name + " (" + asset.sha256 + ")"}));
}

TEST_F(UpdaterHttpsTest, ApplyingAtQuit) {
  publish({asset});
  publish_installer(kInstaller);
  const fs::path installer = home.tmp() / "norvix-dock-pending-update.dmg";
  const fs::path metadata = home.tmp() / "norvix-dock-pending-update.json";
  const std::string discarded = "[WARN] Atualização pendente descartada: ";
  const struct {
    const char* label;
    std::function<void()> tamper;
    std::string warn;  // empty: applied
  } cases[] = {
      {"untouched", [] {}, ""},
      {"installer byte flipped",
       [&] {
         std::string b = read_file(installer);
         // Byte 10 goes from 55 to 54, so the size still matches and the digest is what fails.
         b[10] ^= 1;
         write_file(installer, b);
       },
       discarded + "SHA-256 do arquivo baixado não confere com o assinado."},
      {"installer grown", [&] { write_file(installer, read_file(installer) + "x"); },
       discarded + "Tamanho do arquivo baixado (200001 bytes) difere do assinado (200000 bytes)."},
      {"installer gone", [&] { fs::remove(installer); },
       discarded + "Arquivo de atualização não encontrado após download."},
      {"record names another app",
       [&] {
         std::string t = read_file(metadata);
         // The first match is the app field, which opens the record; the address further on
         // contains the same text and stays as it is.
         t.replace(t.find("norvix-dock"), 11, "other-app");
         write_file(metadata, t);
       },
       discarded + "Atualização pendente pertence a outro app."},
      {"record's version lowered",
       [&] {
         std::string t = read_file(metadata);
         // Lowers the version field, the first match, to the installed 0.4.0. This would spoil the
         // signature too, so the expected message shows that the version is compared first.
         t.replace(t.find("0.5.0"), 5, "0.4.0");
         write_file(metadata, t);
       },
       discarded + "Atualização pendente não é mais nova que a versão instalada."},
      {"record's size changed",
       [&] {
         std::string t = read_file(metadata);
         // The file still has 200000 bytes, yet the expected message is about the signature: the
         // record is verified before its size is trusted for comparison.
         t.replace(t.find("200000"), 6, "200001");
         write_file(metadata, t);
       },
       discarded + "Assinatura da atualização não confere. Atualização recusada."},
  };
  // Counts launches over all cases, because the fake program keeps its records for the whole test.
  size_t opened = 0;
  for (const auto& c : cases) {
    // Each case needs a fresh download, as applying or discarding uses up the pending record.
    auto r = UpdaterService::download_update_silent("");
    ASSERT_TRUE(r.ok()) << c.label << ": " << r.error();
    c.tamper();
    const size_t logs_before = testing::log_records().size();
    const bool applied = UpdaterService::apply_pending_update();
    EXPECT_EQ(applied, c.warn.empty()) << c.label;
    auto logs = testing::log_records();
    // Drops what the download and earlier cases logged, leaving only the lines written by
    // apply_pending_update.
    logs.erase(logs.begin(), logs.begin() + static_cast<long>(logs_before));
    if (applied) {
      ++opened;
      EXPECT_EQ(logs, std::vector<std::string>{"[INFO] Aplicando atualização pendente 0.5.0: " + installer.string()});
      const auto calls = testing::wait_for_open(bin, opened);
      ASSERT_EQ(calls.size(), opened) << c.label;
      EXPECT_EQ(calls.back().args, std::vector<std::string>{installer.string()});
      EXPECT_EQ(calls.back().sha256, asset.sha256);  // exactly the verified bytes
      // The record is gone but the installer stays, since open was handed that very file.
      EXPECT_EQ(temp_files(), std::vector<std::string>{"norvix-dock-pending-update.dmg"}) << c.label;
    } else {
      EXPECT_EQ(logs, std::vector<std::string>{c.warn}) << c.label;
      EXPECT_EQ(temp_files(), std::vector<std::string>{}) << c.label;
    }
  }
  // The total must still be the one launch of the untouched case; the refusals added none.
  EXPECT_EQ(testing::wait_for_open(bin, opened).size(), opened);
}

}  // namespace
}  // namespace norvix
