// The release manifest: strict reading, the choice of the installer, the evaluation behind
// `check_for_updates` (against a fake curl) with its exact reply, and resolving a download.
#include <gtest/gtest.h>

#include "json/record.hpp"
#include "support/harness.hpp"
#include "support/updater_signing.hpp"
#include "updater/updater.hpp"

namespace norvix {
namespace {

using json::Value;
using testing::FakeBin;
using testing::ScopedUpdaterSettings;
using testing::TempHome;
using testing::TestSigner;

// The tests' update server. The manifest is requested at this base plus "latest.json", which works
// without a separator because the base ends in a slash.
const std::string kBase = "https://updates.example.test/norvix-dock/";

// Each row gives one manifest text and whether the strict reader takes it. Unknown keys are
// accepted, while repeated keys, missing required keys and wrong types are refused. An object may
// also be written as an array of its values in a fixed order, and then the number of values
// counts: seven or eight for the manifest, six for an asset.
TEST(UpdaterManifestReading, Rules) {
  // Reading checks the shape and not the meaning: "x" passes as a hash and "u" as an address here.
  // Addresses and signatures are judged later, in the evaluation.
  const std::string asset =
      R"({"name":"a.dmg","platform":"macos-x64","size":1,"sha256":"x","url":"u","signature":"s"})";
  const struct {
    const char* label;
    std::string text;
    bool ok;
  } cases[] = {
      {"minimal", R"({"schema":1,"app":"norvix-dock","version":"1.0.0"})", true},
      {"all keys and unknown ones",
       R"({"schema":1,"app":"a","version":"v","tag_name":"t","published_at":null,"notes":"n","page_url":"p","assets":[)" +
           asset + R"(],"extra":{"x":[1,2]}})",
       true},
      {"array form, seven values", R"([1,"a","v",null,null,null,null])", true},
      {"array form, eight values", R"([1,"a","v",null,null,null,null,[)" + asset + "]]", true},
      {"array form, nine values", R"([1,"a","v",null,null,null,null,[],1])", false},
      {"array form, six values", R"([1,"a","v",null,null,null])", false},
      {"asset in array form", R"({"schema":1,"app":"a","version":"v","assets":[["a.dmg","macos-x64",1,"x","u","s"]]})",
       true},
      {"asset array form too short",
       R"({"schema":1,"app":"a","version":"v","assets":[["a.dmg","macos-x64",1,"x","u"]]})", false},
      {"assets null", R"({"schema":1,"app":"a","version":"v","assets":null})", false},
      {"assets an object", R"({"schema":1,"app":"a","version":"v","assets":{}})", false},
      {"repeated key", R"({"schema":1,"app":"a","app":"a","version":"v"})", false},
      {"missing version", R"({"schema":1,"app":"a"})", false},
      {"schema as text", R"({"schema":"1","app":"a","version":"v"})", false},
      {"schema with fraction", R"({"schema":1.0,"app":"a","version":"v"})", false},
      {"schema negative", R"({"schema":-1,"app":"a","version":"v"})", false},
      {"schema null", R"({"schema":null,"app":"a","version":"v"})", false},
      {"notes a number", R"({"schema":1,"app":"a","version":"v","notes":5})", false},
      {"asset without signature",
       R"({"schema":1,"app":"a","version":"v","assets":[{"name":"a.dmg","platform":"p","size":1,"sha256":"x","url":"u"}]})",
       false},
      {"asset with repeated key",
       R"({"schema":1,"app":"a","version":"v","assets":[{"name":"a","name":"a","platform":"p","size":1,"sha256":"x","url":"u","signature":"s"}]})",
       false},
      {"asset size as text",
       R"({"schema":1,"app":"a","version":"v","assets":[{"name":"a","platform":"p","size":"1","sha256":"x","url":"u","signature":"s"}]})",
       false},
      {"asset size with fraction",
       R"({"schema":1,"app":"a","version":"v","assets":[{"name":"a","platform":"p","size":1.5,"sha256":"x","url":"u","signature":"s"}]})",
       false},
      {"asset null text",
       R"({"schema":1,"app":"a","version":"v","assets":[{"name":null,"platform":"p","size":1,"sha256":"x","url":"u","signature":"s"}]})",
       false},
      {"asset null", R"({"schema":1,"app":"a","version":"v","assets":[null]})", false},
      {"asset size u64 max",
       R"({"schema":1,"app":"a","version":"v","assets":[{"name":"a","platform":"p","size":18446744073709551615,"sha256":"x","url":"u","signature":"s"}]})",
       true},
      {"empty", "", false},
      {"trailing text", R"({"schema":1,"app":"a","version":"v"} x)", false},
      {"null", "null", false},
  };
  for (const auto& c : cases) {
    auto r = UpdaterService::read_manifest(c.text);
    // On an unexpected refusal the reader's own error is printed after the label, which tells
    // which rule fired.
    EXPECT_EQ(r.ok(), c.ok) << c.label << (r ? "" : ": " + r.error());
  }
  // The seven values stand for schema, app, version, tag_name, published_at, notes and page_url,
  // in that order. Distinct letters make a swapped pair visible: notes is the sixth value, so it
  // must read "n" and not "p" or "u".
  auto seven = UpdaterService::read_manifest(R"([1,"a","v","t","p","n","u"])");
  ASSERT_TRUE(seven.ok());
  EXPECT_EQ(*seven->notes, "n");
  // The array form without its eighth value still reads, and leaves an empty list of assets.
  EXPECT_TRUE(seven->assets.empty());
}

// The choice goes by platform first: a macos-x64 disk image beats a macos-universal one even when
// it comes later in the list. Within one platform the first usable entry wins. A name must end in
// .dmg, in either letter case, and must not be an uninstaller.
TEST(UpdaterAssetChoice, PlatformOrderAndNames) {
  // Fills in just the two fields that these rows vary. The other fields keep their defaults, so
  // the choice must not depend on a signature or an address being present.
  auto a = [](const std::string& name, const std::string& platform) {
    RemoteAsset r;
    r.name = name;
    r.platform = platform;
    return r;
  };
  const struct {
    const char* label;
    std::vector<RemoteAsset> assets;
    int expected;  // index, or -1
  } cases[] = {
      {"x64 wins wherever it stands", {a("u.dmg", "macos-universal"), a("x.dmg", "macos-x64")}, 1},
      {"first x64 disk image", {a("x.zip", "macos-x64"), a("x1.dmg", "macos-x64"), a("x2.dmg", "macos-x64")}, 1},
      {"capital extension", {a("X.DMG", "macos-x64")}, 0},
      {"uninstaller skipped in any case", {a("UnInstall-x.dmg", "macos-x64"), a("u.dmg", "macos-universal")}, 1},
      {"zip skipped, universal taken", {a("x.zip", "macos-x64"), a("u.dmg", "macos-universal")}, 1},
      {"platform compared exactly", {a("x.dmg", "MacOS-x64"), a("x.dmg", "macos-arm64")}, -1},
      {"only installers of other kinds", {a("x.exe", "macos-x64"), a("x.msi", "macos-universal")}, -1},
      {"empty", {}, -1},
  };
  for (const auto& c : cases) {
    const RemoteAsset* got = UpdaterService::select_asset(c.assets);
    // The result points into the vector that was passed in, so subtracting data() gives the index.
    // In the first row the second entry is chosen, which gives 1. A pointer to a copy would make
    // this subtraction meaningless.
    EXPECT_EQ(got == nullptr ? -1 : static_cast<int>(got - c.assets.data()), c.expected) << c.label;
  }
}

// A manifest served by a fake curl, with the test's own key built in.
class UpdaterEvaluationTest : public ::testing::Test {
 protected:
  TempHome home;
  // Held in an optional so that serve() can replace the fake in the middle of a test; in_place
  // builds the first one together with the fixture.
  std::optional<FakeBin> bin{std::in_place};
  const TestSigner signer;
  // Must stay below signer: members are initialised in the order of declaration, and this one
  // reads the signer's public key.
  ScopedUpdaterSettings settings_{kBase, signer.public_key_b64()};

  // Builds a complete, valid manifest that the tests then spoil one field at a time. Its page_url
  // points to another host on purpose: the replies must show the server's base address instead.
  Value manifest(const std::string& version, std::vector<RemoteAsset> assets = {}) const {
    Value m = {{"schema", 1},
               {"app", "norvix-dock"},
               {"version", version},
               {"tag_name", "v" + version},
               {"published_at", "2024-05-01T12:00:00Z"},
               {"notes", "Novidades"},
               {"page_url", "https://elsewhere.test/"}};
    // With no assets given this writes an empty list, which is not the same as leaving the key
    // out; the test of a missing key has to erase it.
    m["assets"] = json::to_value(assets);
    return m;
  }
  // The version given here should match the manifest's version, as the signer takes it together
  // with the file's name and bytes.
  RemoteAsset signed_asset(const std::string& version, const std::string& name = "Norvix-Dock-x64.dmg",
                           const std::string& platform = "macos-x64") const {
    return signer.asset(kBase, version, name, "installer bytes", platform);
  }
  // A fresh fake each time, so its call records stay few.
  void serve(const std::string& body, int exit_code = 0) {
    bin.reset();
    bin.emplace();
    bin->add("curl", body, exit_code);
  }
  // Folds success and failure into one string so that a table can hold both. A reply body starts
  // with a brace, so it cannot be mistaken for the "error: " form.
  std::string check() {
    auto r = UpdaterService::check_for_update();
    return r ? r->body() : "error: " + r.error();
  }
};

// The body is compared as text, so the order of the keys and the spelling of null and true are
// fixed too, not just the values.
TEST_F(UpdaterEvaluationTest, ExactReplyWithAVerifiedInstaller) {
  serve(json::dump_compact(manifest("0.5.0", {signed_asset("0.5.0")})));
  EXPECT_EQ(
      check(),
      R"({"current_version":"0.4.0","latest_version":"0.5.0","has_update":true,"release_notes":"Novidades",)"
      R"("download_url":"https://updates.example.test/norvix-dock/Norvix-Dock-x64.dmg","asset_name":"Norvix-Dock-x64.dmg",)"
      R"("published_at":"2024-05-01T12:00:00Z","page_url":"https://updates.example.test/norvix-dock/","auto_update_enabled":true})");
  const auto calls = bin->calls("curl");
  ASSERT_EQ(calls.size(), 1u);
  // Both --proto options are needed: the first limits the request itself to https, the second
  // limits the redirects that -L follows. With -f an HTTP error becomes a failing exit code
  // instead of a body. These are ten arguments with the address last.
  EXPECT_EQ(calls[0].args,
            (std::vector<std::string>{"-sSfL", "--proto", "=https", "--proto-redir", "=https", "-A",
                                      "Norvix-Dock-Updater", "--max-time", "15", kBase + "latest.json"}));
}

TEST_F(UpdaterEvaluationTest, Evaluations) {
  const std::string unreadable = "error: Não foi possível ler o arquivo de versão do servidor de atualizações.";
  // The host is changed after signing while the path stays the same, so a comparison of paths
  // alone would let it through.
  RemoteAsset outside = signed_asset("0.5.0");
  outside.url = "https://evil.test/norvix-dock/Norvix-Dock-x64.dmg";
  RemoteAsset badsig = signed_asset("0.5.0");
  // The size goes from 15 to 16 after signing, so the signature no longer matches the entry.
  badsig.size += 1;
  RemoteAsset spaced = signed_asset("0.5.0");
  // Blanks around an otherwise correct address are tolerated, and the reply carries the address
  // without them.
  spaced.url = "  " + spaced.url + " ";
  Value null_notes = manifest("0.5.0");
  null_notes["notes"] = nullptr;
  null_notes["published_at"] = nullptr;
  // Notes made of white space alone count as no notes and get the standard sentence. Notes with
  // some text are passed on as they are, including the blanks around them.
  Value blank_notes = manifest("0.5.0");
  blank_notes["notes"] = " \n\t";
  Value spaced_notes = manifest("0.5.0");
  spaced_notes["notes"] = "  Nova versão\n";
  Value no_assets = manifest("0.5.0");
  no_assets.erase("assets");
  // Still readable as a manifest, so this fails in the evaluation with its own message and not
  // with the one for an unreadable file.
  Value schema2 = manifest("0.5.0");
  schema2["schema"] = 2;
  Value other_app = manifest("0.5.0");
  // Differs from the expected name in letter case alone, which is enough to be refused.
  other_app["app"] = "Norvix-Dock";

  // The end of a reply that offers no installer. auto_update_enabled stays true because it depends
  // on the key and not on whether an installer was found.
  const std::string none =
      R"("download_url":null,"asset_name":null,"published_at":"2024-05-01T12:00:00Z","page_url":"https://updates.example.test/norvix-dock/","auto_update_enabled":true})";
  // The start of a reply for a newer version. It stops before release_notes, so that a row can put
  // its own notes between the two pieces.
  const std::string head_new = R"({"current_version":"0.4.0","latest_version":"0.5.0","has_update":true,)";
  // The rows also fix the order of the work: for version 0.3.9 the foreign address brings no
  // error, since assets matter only once the version is newer than 0.4.0. No-break spaces around
  // the body are trimmed, but a byte-order mark is not. A version needs three numbers and no
  // suffix.
  const struct {
    const char* label;
    std::string body;
    std::string expected;
  } cases[] = {
      {"not newer", json::dump_compact(manifest("0.4.0", {signed_asset("0.4.0")})),
       R"({"current_version":"0.4.0","latest_version":"0.4.0","has_update":false,"release_notes":"Novidades",)" + none},
      {"not newer: a broken asset is not looked at", json::dump_compact(manifest("0.3.9", {outside})),
       R"({"current_version":"0.4.0","latest_version":"0.3.9","has_update":false,"release_notes":"Novidades",)" + none},
      {"no assets key", json::dump_compact(no_assets), head_new + R"("release_notes":"Novidades",)" + none},
      {"no asset for this platform",
       json::dump_compact(manifest("0.5.0", {signed_asset("0.5.0", "x.dmg", "windows-x64")})),
       head_new + R"("release_notes":"Novidades",)" + none},
      {"null notes", json::dump_compact(null_notes),
       head_new +
           R"("release_notes":"Melhorias de estabilidade e desempenho.","download_url":null,"asset_name":null,"published_at":null,"page_url":"https://updates.example.test/norvix-dock/","auto_update_enabled":true})"},
      {"blank notes", json::dump_compact(blank_notes),
       head_new + R"("release_notes":"Melhorias de estabilidade e desempenho.",)" + none},
      {"notes passed on untrimmed", json::dump_compact(spaced_notes),
       head_new + R"("release_notes":"  Nova versão\n",)" + none},
      {"white space around the body", "\u00a0 \n" + json::dump_compact(no_assets) + "\r\n\u00a0",
       head_new + R"("release_notes":"Novidades",)" + none},
      {"address trimmed", json::dump_compact(manifest("0.5.0", {spaced})),
       head_new +
           R"("release_notes":"Novidades","download_url":"https://updates.example.test/norvix-dock/Norvix-Dock-x64.dmg","asset_name":"Norvix-Dock-x64.dmg","published_at":"2024-05-01T12:00:00Z","page_url":"https://updates.example.test/norvix-dock/","auto_update_enabled":true})"},
      {"address outside the server", json::dump_compact(manifest("0.5.0", {outside})),
       "error: URL de atualização não confiável: deve pertencer ao servidor oficial de atualizações."},
      {"bad signature", json::dump_compact(manifest("0.5.0", {badsig})),
       "error: Assinatura da atualização não confere. Atualização recusada."},
      {"schema 2", json::dump_compact(schema2), "error: Arquivo de versão com schema 2 não suportado; ignorado."},
      {"other app", json::dump_compact(other_app), "error: Arquivo de versão pertence a outro app; ignorado."},
      {"version 1.0", json::dump_compact(manifest("1.0")),
       "error: Versão do arquivo de atualização em formato inválido."},
      {"version 1.0.0-beta", json::dump_compact(manifest("1.0.0-beta")),
       "error: Versão do arquivo de atualização em formato inválido."},
      {"empty body", "", unreadable},
      {"byte-order mark", "\xEF\xBB\xBF" + json::dump_compact(no_assets), unreadable},
      {"assets null", R"({"schema":1,"app":"norvix-dock","version":"0.5.0","assets":null})", unreadable},
  };
  for (const auto& c : cases) {
    serve(c.body);
    EXPECT_EQ(check(), c.expected) << c.label;
  }
}

TEST_F(UpdaterEvaluationTest, ServerAndCurlFailures) {
  // Exit code 22 is what curl returns with -f when the server answers with an HTTP error.
  serve("", 22);
  EXPECT_EQ(check(), "error: Não foi possível consultar o servidor de atualizações.");
  testing::TempDir empty;
  // With an empty directory as the whole PATH curl cannot be started at all. That is reported
  // differently from a curl that ran and failed, and includes the system's error.
  testing::ScopedEnv path("PATH", empty.path().string());
  EXPECT_EQ(check(), "error: Erro ao consultar servidor de atualizações: No such file or directory (os error 2)");
}

TEST_F(UpdaterEvaluationTest, WithoutAValidKeyNothingIsOffered) {
  // Replaces the fixture's key for this test. The asset served below is still signed correctly, so
  // the missing download_url can come only from the missing key.
  ScopedUpdaterSettings no_key(kBase, "");
  serve(json::dump_compact(manifest("0.5.0", {signed_asset("0.5.0")})));
  EXPECT_EQ(check(),
            R"({"current_version":"0.4.0","latest_version":"0.5.0","has_update":true,"release_notes":"Novidades",)"
            R"("download_url":null,"asset_name":null,"published_at":"2024-05-01T12:00:00Z",)"
            R"("page_url":"https://updates.example.test/norvix-dock/","auto_update_enabled":false})");
  // A second check adds a second record: the warning is written on each check and not once per
  // process.
  check();
  const std::string warn = "[WARN] Chave pública de atualização inválida: atualização automática desligada.";
  EXPECT_EQ(testing::log_records(), (std::vector<std::string>{warn, warn}));
  // Downloads are refused whether or not an update exists.
  serve(json::dump_compact(manifest("0.4.0")));
  // The manifest now holds nothing newer, yet the answer must be that updates are switched off.
  // The key therefore takes precedence over the question of whether an update exists.
  auto r = UpdaterService::resolve_verified_asset("");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Atualização automática desligada. Baixe a nova versão em " + kBase);
}

TEST_F(UpdaterEvaluationTest, ResolvingTheAssetForADownload) {
  // Each row signs the same bytes again, while the expected text uses the hash and signature from
  // here. That works because signing the same input gives the same signature.
  const RemoteAsset asset = signed_asset("0.5.0");
  // A requested address must equal the one in the current manifest, including letter case, once
  // blanks are trimmed. A blank request means whatever the manifest offers now.
  const std::string changed = "A atualização mudou desde a última verificação. Verifique novamente.";
  const struct {
    const char* label;
    std::string manifest_version;
    std::string requested;
    std::string expected;  // "asset" or the message
  } cases[] = {
      {"same address", "0.5.0", asset.url, "asset"},
      {"empty", "0.5.0", "", "asset"},
      {"blank", "0.5.0", " \t\n", "asset"},
      {"blanks around", "0.5.0", "  " + asset.url + "\n", "asset"},
      {"letter case differs", "0.5.0", kBase + "norvix-dock-x64.dmg", changed},
      {"other address", "0.5.0", kBase + "old.dmg", changed},
      {"nothing newer", "0.4.0", asset.url, "Nenhuma atualização disponível para esta plataforma."},
  };
  for (const auto& c : cases) {
    serve(json::dump_compact(
        manifest(c.manifest_version, {signer.asset(kBase, c.manifest_version, asset.name, "installer bytes")})));
    auto r = UpdaterService::resolve_verified_asset(c.requested);
    if (c.expected == "asset") {
      ASSERT_TRUE(r.ok()) << c.label << ": " << r.error();
      // The size is 15, the length of "installer bytes". The record adds app and version to the
      // fields of the asset, and its exact text matters because the same record is what the
      // pending slot stores.
      EXPECT_EQ(
          json::to_compact(*r),
          R"({"app":"norvix-dock","version":"0.5.0","name":"Norvix-Dock-x64.dmg","platform":"macos-x64","size":15,)"
          R"("sha256":")" +
              asset.sha256 + R"(","url":")" + asset.url + R"(","signature":")" + asset.signature + R"("})")
          << c.label;
    } else {
      ASSERT_FALSE(r.ok()) << c.label;
      EXPECT_EQ(r.error(), c.expected) << c.label;
    }
  }
  // The manifest is fetched again for each resolution, so a correct address does not help when the
  // server cannot be reached.
  serve("", 22);
  auto r = UpdaterService::resolve_verified_asset(asset.url);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Não foi possível consultar o servidor de atualizações.");
}

}  // namespace
}  // namespace norvix
