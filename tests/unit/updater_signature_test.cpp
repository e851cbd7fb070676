// Release assets: the strict Ed25519 verifier against public vectors, the built-in key, the
// signed text and its refusals, and the download-address rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/harness.hpp"
#include "support/settings.hpp"
#include "support/text.hpp"
#include "support/updater_signing.hpp"
#include "updater/crypto.hpp"
#include "updater/updater.hpp"

namespace norvix {
namespace {

using testing::b64;
using testing::ScopedUpdaterSettings;
using testing::TestSigner;

// Ends in a slash, so a prefix match on it stops at the directory: in the download rules a sibling
// such as norvix-dockx.dmg is refused.
const std::string kBase = "https://updates.example.test/norvix-dock/";

// Reads two hex digits per byte, so "7f" gives the single byte 0x7f and empty text gives an empty
// string. An odd last digit is dropped, and std::stoi throws on a pair that does not start as a
// number, which fails the calling test.
std::string unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The updater's own decoding and verification, as verify_signature uses them.
bool strict_accepts(const std::string& key, const std::string& message, const std::string& sig) {
  // A key that does not decode counts as a refusal, just like a signature that does not verify.
  // The vector tests therefore pin the combined answer, not which of the two steps refused.
  const auto decoded = updater_crypto::decode_verifying_key(key);
  return decoded && updater_crypto::verify_strict(*decoded, message, sig);
}

// Malformed JSON makes parse throw, so a damaged vector file fails the test instead of yielding an
// empty document.
nlohmann::json load(const std::string& name) {
  return nlohmann::json::parse(testing::read_test_data("ed25519/" + name));
}

TEST(UpdaterStrictVerifier, Wycheproof) {
  const auto doc = load("wycheproof-ed25519_test.json");
  int count = 0;
  for (const auto& group : doc["testGroups"]) {
    const std::string key = unhex(group["publicKey"]["pk"].get<std::string>());
    for (const auto& t : group["tests"]) {
      // Any result other than "valid" has to be refused; there is no middle category.
      const bool valid = t["result"] == "valid";
      EXPECT_EQ(strict_accepts(key, unhex(t["msg"]), unhex(t["sig"])), valid) << "tcId " << t["tcId"];
      ++count;
    }
  }
  // The loops would also pass with nothing to iterate over, so the total proves that every vector
  // was really run.
  EXPECT_EQ(count, 151);
}

TEST(UpdaterStrictVerifier, SpeccheckAcceptsOnlyCaseThree) {
  const auto doc = load("edge-cases.json");
  ASSERT_EQ(doc.size(), 12u);
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& c = doc[i];
    // The index is zero-based: the one accepted entry is the fourth in the file. The other eleven
    // must be refused, whether at key decoding or at verification.
    EXPECT_EQ(strict_accepts(unhex(c["pub_key"]), unhex(c["message"]), unhex(c["signature"])), i == 3) << "case " << i;
  }
}

TEST(UpdaterStrictVerifier, CctvRejectsEveryFlaggedEdgeCase) {
  const auto doc = load("cctv-ed25519vectors.json");
  const std::set<std::string> refused = {"low_order_A", "low_order_R", "non_canonical_A", "non_canonical_R",
                                         "low_order_residue"};
  int accepted = 0;
  for (const auto& v : doc) {
    // Stays false when the flags field is not an array, so a vector without flags is expected to
    // verify.
    bool must_refuse = false;
    if (v["flags"].is_array()) {
      // One listed flag is enough to require refusal. Flags outside the set do not change the
      // expectation.
      for (const auto& f : v["flags"]) must_refuse = must_refuse || refused.count(f.get<std::string>()) > 0;
    }
    // Key and signature are hex, but the message is used as the literal text; passing it through
    // unhex would check different bytes.
    const bool ok = strict_accepts(unhex(v["key"]), v["msg"].get<std::string>(), unhex(v["sig"]));
    // The others (mixed-order points at most) verify by the equation without the cofactor.
    EXPECT_EQ(ok, !must_refuse) << "vector " << v["number"];
    accepted += ok;
  }
  EXPECT_EQ(doc.size(), 914u);
  // Together with the size check this fixes the split at 43 accepted and 871 refused, so a change
  // in the flags or the data cannot go unnoticed.
  EXPECT_EQ(accepted, 43);
}

TEST(UpdaterStrictVerifier, StrictBase64) {
  // Two characters carry 12 bits for one byte, so the last 4 must be zero: "AA==" passes, while
  // the B in "AB==" leaves 0001 behind. "+/8=" and "-_8=" spell the same bytes in the standard and
  // the URL-safe alphabet, and only the first is accepted.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"", true},     {"AA==", true},      {"AAA=", true},  {"AAAA", true},    {"AB==", false},  // trailing bits
      {"AA", false},  {"AA=", false},      {"A A=", false}, {"AA==\n", false}, {"-_8=", false},
      {"+/8=", true}, {"AA==AA==", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::base64_decode_strict(c.text).has_value(), c.ok) << "'" << c.text << "'";
  }
}

TEST(UpdaterKey, EmbeddedKeyDecoding) {
  const TestSigner signer;
  const std::string small_order(32, '\0');  // order 4: decodes, every signature then fails
  std::string not_a_point(32, '\0');
  // The encoding is little-endian, so byte 0 holds the lowest bits of y.
  not_a_point[0] = 2;  // y = 2 has no x on the curve
  // Encodes y = 1, where x is 0, with the sign bit (the top bit of byte 31) set. Zero has no
  // negative form, so this second spelling of the identity must not decode.
  std::string identity_negative_x(32, '\0');
  identity_negative_x[0] = 1;
  identity_negative_x[31] = static_cast<char>(0x80);
  // Little-endian 2^255 - 18, one more than the field prime 2^255 - 19. Reducing it would give y =
  // 1, a real point, so only a check on the unreduced value refuses it.
  const std::string non_canonical = unhex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  // Thirty-two bytes encode to 44 characters ending in one "=", so cutting the text to 43 removes
  // just the padding. "present" says only that the key decodes: the small-order point is present
  // although no signature verifies with it.
  const struct {
    std::string label;
    std::string value;
    bool present;
  } cases[] = {
      {"test key", signer.public_key_b64(), true},
      {"surrounding white space", " \n" + signer.public_key_b64() + "\t", true},
      {"small-order point", b64(small_order), true},
      {"empty", "", false},
      {"not Base64", "not a key", false},
      {"missing padding", signer.public_key_b64().substr(0, 43), false},
      {"31 bytes", b64(std::string(31, '\x01')), false},
      {"33 bytes", b64(std::string(33, '\x01')), false},
      {"not a curve point", b64(not_a_point), false},
      {"x = -0", b64(identity_negative_x), false},
      {"y above the field prime", b64(non_canonical), false},
  };
  for (const auto& c : cases) {
    // embedded_public_key takes no argument and reads the configured value, so the settings must
    // be in place before the call.
    ScopedUpdaterSettings s(kBase, c.value);
    EXPECT_EQ(UpdaterService::embedded_public_key().has_value(), c.present) << c.label;
  }
}

TEST(UpdaterKey, BuiltInKeyIsNotTheTestKey) {
  EXPECT_NE(settings::built_in().update_public_key, TestSigner().public_key_b64());
  // No release key exists yet: the build ships none, so automatic updates stay off.
  ScopedUpdaterSettings s(settings::built_in().update_base_url, settings::built_in().update_public_key);
  const auto key = UpdaterService::embedded_public_key();
  if (key) {
    // Compares the decoded bytes as well, because white space around a key is tolerated: the same
    // key with a stray blank would pass the text comparison above.
    EXPECT_NE(b64(std::string(reinterpret_cast<const char*>(key->bytes.data()), 32)), TestSigner().public_key_b64());
  }
}

// The order of the members matters, as they are initialised in declaration order: the signer
// supplies the public key, the settings install it, and key is then decoded from those settings.
// Moving key above settings_ would read whatever was configured before.
class UpdaterSignatureTest : public ::testing::Test {
 protected:
  const TestSigner signer;
  ScopedUpdaterSettings settings_{kBase, signer.public_key_b64()};
  // Dereferenced without a check, so it relies on the signer's public key decoding. It is a copy,
  // so later settings inside a test do not change it.
  VerifyingKey key = *UpdaterService::embedded_public_key();
  const std::string version = "1.2.3";
  const std::string name = "Norvix-Dock_1.2.3+b-x64.dmg";
  const std::string sha = std::string(64, 'a');
  const uint64_t size = 1048576;

  std::string good() const { return signer.sign(TestSigner::signed_text(version, name, sha, size)); }
  // Folds success and failure into one string, so a single comparison pins both the outcome and
  // the exact message.
  std::string check(const std::string& v, const std::string& n, const std::string& s, uint64_t sz,
                    const std::string& sig) const {
    auto r = UpdaterService::verify_signature(key, "norvix-dock", v, n, s, sz, sig);
    return r ? "ok" : r.error();
  }
};

TEST_F(UpdaterSignatureTest, SignedTextAndRefusals) {
  const std::string bad = "Assinatura da atualização não confere. Atualização recusada.";
  const std::string lines = TestSigner::signed_text(version, name, sha, size);
  std::string crlf;
  for (char c : lines) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Rows with several faults fix the order of the checks. The bad version comes with a bad name,
  // digest and signature, yet the version message wins; the upper-case digest is reported before
  // the signature "!". Base64 form comes next, then the length of 64 bytes, and only then the
  // verification itself. A 64-byte signature takes 88 characters, so keeping 86 drops exactly the
  // "==".
  const struct {
    std::string label;
    std::string version, name, sha;
    uint64_t size;
    std::string sig;
    std::string expected;
  } cases[] = {
      {"valid", version, name, sha, size, good(), "ok"},
      {"blanks around the signature", version, name, sha, size, " \r\n" + good() + "\n\t", "ok"},
      {"other name", version, "Norvix-Dock_1.2.3+b-x64.dmh", sha, size, good(), bad},
      {"other digest", version, name, std::string(63, 'a') + "b", size, good(), bad},
      {"other size", version, name, sha, size + 1, good(), bad},
      {"other version", "1.2.4", name, sha, size, good(), bad},
      {"lines ended with CR LF", version, name, sha, size, signer.sign(crlf), bad},
      {"no final line feed", version, name, sha, size, signer.sign(lines.substr(0, lines.size() - 1)), bad},
      {"other first line", version, name, sha, size,
       signer.sign(TestSigner::signed_text(version, name, sha, size, "norvix-update-v2")), bad},
      {"other key", version, name, sha, size, TestSigner(0x11).sign(lines), bad},
      {"version with a trailing space", "1.2.3 ", "a b", "ABC", size, "!",
       "Versão do arquivo de atualização em formato inválido."},
      {"upper-case digest before the signature", version, name, std::string(64, 'A'), size, "!",
       "SHA-256 do arquivo de atualização em formato inválido."},
      {"short digest", version, name, std::string(63, 'a'), size, good(),
       "SHA-256 do arquivo de atualização em formato inválido."},
      {"line break inside", version, name, sha, size, good().insert(20, "\n"),
       "Assinatura da atualização inválida (base64)."},
      {"URL-safe alphabet", version, name, sha, size, "-_" + good().substr(2),
       "Assinatura da atualização inválida (base64)."},
      {"no padding", version, name, sha, size, good().substr(0, 86), "Assinatura da atualização inválida (base64)."},
      {"63 bytes", version, name, sha, size, b64(std::string(63, 'x')),
       "Assinatura da atualização inválida (tamanho)."},
      {"65 bytes", version, name, sha, size, b64(std::string(65, 'x')),
       "Assinatura da atualização inválida (tamanho)."},
      {"4 KiB", version, name, sha, size, b64(std::string(4096, 'x')), "Assinatura da atualização inválida (tamanho)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(c.version, c.name, c.sha, c.size, c.sig), c.expected) << c.label;
  }
}

TEST_F(UpdaterSignatureTest, SizeZeroIsSignedAsOneDigit) {
  // The signed text is spelled out here instead of built by signed_text, so it pins the layout
  // independently: six lines, each ended by a line feed, with the size in decimal. Size zero is
  // "0", not an empty line.
  const std::string sig =
      signer.sign(std::string("norvix-update-v1\nnorvix-dock\n1.2.3\n") + name + "\n" + sha + "\n0\n");
  EXPECT_EQ(check(version, name, sha, 0, sig), "ok");
}

TEST_F(UpdaterSignatureTest, ScalarAtOrAboveTheGroupOrderFails) {
  // S + l verifies under a lenient check (S reduced modulo l) but must fail here.
  std::string raw = signer.sign_raw(TestSigner::signed_text(version, name, sha, size));
  // The group order l, least significant byte first like S itself; the final 0x10 is the 2^252
  // term.
  static const unsigned char order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                          0xa2, 0xde, 0xf9, 0xde, 0x14, 0,    0,    0,    0,    0,    0,
                                          0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  unsigned carry = 0;
  for (int i = 0; i < 32; ++i) {
    // S is the second half of the 64-byte signature. The cast keeps bytes from 0x80 up from
    // turning negative where char is signed. For example 0xff + 0xed = 0x1ec stores 0xec and
    // carries 1.
    const unsigned sum = static_cast<unsigned char>(raw[32 + i]) + order[i] + carry;
    raw[32 + i] = static_cast<char>(sum & 0xff);
    carry = sum >> 8;
  }
  // S is below l and l is just above 2^252, so the sum stays under 2^254 and fits in 32 bytes. A
  // carry would mean the signature no longer holds S + l.
  ASSERT_EQ(carry, 0u);
  EXPECT_EQ(check(version, name, sha, size, b64(raw)), "Assinatura da atualização não confere. Atualização recusada.");
}

TEST_F(UpdaterSignatureTest, SmallOrderKeyDecodesButNeverVerifies) {
  ScopedUpdaterSettings s(kBase, b64(std::string(32, '\0')));
  const auto weak = UpdaterService::embedded_public_key();
  // The key has to decode first; otherwise the refusal below would say nothing about verification.
  ASSERT_TRUE(weak.has_value());
  // The all-zero signature "verifies" under the cofactored equation for this key.
  EXPECT_FALSE(
      UpdaterService::verify_signature(*weak, "norvix-dock", version, name, sha, size, b64(std::string(64, '\0'))));
}

TEST_F(UpdaterSignatureTest, FileNameRules) {
  const std::string msg = "Nome do arquivo de atualização contém caracteres não permitidos.";
  // 196 letters plus the four of ".dmg" make 200, the longest name accepted; the next string is
  // one over.
  const std::string n200 = std::string(196, 'a') + ".dmg";
  const std::string n201 = std::string(197, 'a') + ".dmg";
  const struct {
    std::string name;
    bool ok;
  } cases[] = {
      {n200, true},        {n201, false},      {"", false},         {"a..dmg", false},
      {"a b.dmg", false},  {"a/b.dmg", false}, {"ação.dmg", false}, {"A_b-c.1+2.dmg", true},
      {"a\\b.dmg", false}, {"a\n.dmg", false},
  };
  for (const auto& c : cases) {
    // Each name is signed correctly, so a refusal can come only from the name rule and not from a
    // mismatched signature.
    const std::string sig = signer.sign(TestSigner::signed_text(version, c.name, sha, size));
    EXPECT_EQ(check(version, c.name, sha, size, sig), c.ok ? "ok" : msg)
        << c.name.size() << " " << c.name.substr(0, 20);
  }
}

TEST(UpdaterDownloadUrl, Rules) {
  // The key is left empty because the address rules do not depend on it.
  ScopedUpdaterSettings s(kBase, "");
  const std::string untrusted = "URL de atualização não confiável: deve pertencer ao servidor oficial de atualizações.";
  const std::string format = "Formato de instalador inválido: apenas .exe, .msi ou .dmg são permitidos.";
  const std::string chars = "URL de download contém caracteres inválidos.";
  // The prefix is compared case-sensitively ("HTTPS" is refused) but the extension is not
  // ("SETUP.DMG" passes). The empty address gets the server message, so the prefix is tested
  // before the extension. A query after .dmg fails as a format error because the text no longer
  // ends in the extension. In the 0x7f row the literal is split, since the b would otherwise be
  // read as part of the hex escape.
  const struct {
    std::string url;
    std::string expected;  // the accepted text, or the message
  } cases[] = {
      {kBase + "Norvix-Dock-1.0.0.dmg", kBase + "Norvix-Dock-1.0.0.dmg"},
      {kBase + "SETUP.DMG", kBase + "SETUP.DMG"},
      {kBase + "a/b/setup.msi", kBase + "a/b/setup.msi"},
      {kBase + "setup.exe", kBase + "setup.exe"},
      {"  " + kBase + "x.dmg\n\t", kBase + "x.dmg"},
      {kBase + "ação.dmg", kBase + "ação.dmg"},  // letters outside ASCII are fine
      {kBase, format},
      {kBase + "x.zip", format},
      {kBase + "x.dmg?sig=1", format},
      {"HTTPS://updates.example.test/norvix-dock/x.dmg", untrusted},
      {"http://updates.example.test/norvix-dock/x.dmg", untrusted},
      {"https://updates.example.test/norvix-dockx.dmg", untrusted},
      {"https://evil.test/norvix-dock/x.dmg", untrusted},
      {"", untrusted},
      {kBase + "a b.dmg", chars},
      {kBase + "a%20b.dmg", chars},
      {kBase + "a..b.dmg", chars},
      {kBase + "../x.dmg", chars},
      {kBase + "a#b.dmg", chars},
      {kBase + "a$b.dmg", chars},
      {kBase + "a&b.dmg", chars},
      {kBase + "a'b.dmg", chars},
      {kBase + "a\"b.dmg", chars},
      {kBase + "a;b.dmg", chars},
      {kBase + "a\\b.dmg", chars},
      {kBase + "a|b.dmg", chars},
      {kBase + "a`b.dmg", chars},
      {kBase + "a\nb.dmg", chars},
      {kBase + "a\x7f"
               "b.dmg",
       chars},
      {kBase + "a\u0085b.dmg", chars},  // C1 control
      {kBase + "a\u00a0b.dmg", kBase + "a\u00a0b.dmg"},
  };
  for (const auto& c : cases) {
    auto r = UpdaterService::validate_download_url(c.url);
    // On success the returned text is compared too, which shows that surrounding blanks are
    // trimmed off and the rest comes back unchanged.
    EXPECT_EQ(r ? *r : r.error(), c.expected) << c.url;
  }
}

}  // namespace
}  // namespace norvix
