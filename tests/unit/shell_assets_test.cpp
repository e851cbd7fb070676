// Serving the embedded front end: request paths, nonces, the completed policy, and the description
// that the build compiles in.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include <set>

#include "lib/context.hpp"
#include "shell/assets.hpp"

namespace norvix::shell {
namespace {

// Builds small in-memory descriptions holding Brotli-compressed assets and checks what the assets
// functions make of them: the key a path resolves to, the page with its nonces filled in, and the
// policy returned beside it. The helpers take pages and policies apart, so the tests compare lists
// of nonces and sources instead of whole strings. The last two tests read build_app_context()
// instead, first against literal values, then by hashing the scripts it serves. The tests share no
// state; each makes its own description.
std::string brotli(const std::string& raw) {
  // Goes in as the capacity of `out` and comes back as the number of bytes written, hence the
  // resize after the call.
  size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
  std::string out(size, '\0');
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning a
  // string cannot do.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                    reinterpret_cast<const uint8_t*>(raw.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  // Without the cut, the zero bytes left over from the allocation would count as part of the
  // asset.
  out.resize(size);
  return out;
}

// Gives the hash in the form a policy lists it: Base64 with the standard alphabet and padding,
// inside single quotes.
std::string sha256_source(const std::string& raw) {
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  // The length macro counts the terminating null, so `b64` can be appended as a C string.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

// Keys need their leading slash, as resolve returns them. The two digests belong to no asset here;
// they only have to be recognisable in a completed policy. The completion flags keep their
// defaults, and the tests count on both being on.
AppDescription with_assets(const std::map<std::string, std::string>& files) {
  AppDescription d;
  d.csp = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: https:;";
  d.script_digests = {"'sha256-AAA='", "'sha256-BBB='"};
  for (const auto& [key, body] : files) d.assets[key] = Asset{assets::mime_for(key), brotli(body)};
  return d;
}

// An absent directive and one without sources both give an empty list, so a test that must tell
// them apart cannot use this alone.
std::vector<std::string> sources_of(const std::string& policy, const std::string& directive) {
  for (const auto& d : assets::parse_policy(policy)) {
    if (d.name == directive) return d.sources;
  }
  return {};
}

// Every nonce="..." value of the page, in order.
std::vector<std::string> nonces_in(const std::string& html) {
  std::vector<std::string> out;
  for (size_t at = html.find("nonce=\""); at != std::string::npos; at = html.find("nonce=\"", at + 1)) {
    // 7 is the length of `nonce="`, so `start` is the first character of the value.
    const size_t start = at + 7;
    out.push_back(html.substr(start, html.find('"', start) - start));
  }
  return out;
}

TEST(ShellAssets, RequestPathsResolveByTheRule) {
  const AppDescription d = with_assets({{"/index.html", "<p>"},
                                        {"/assets/index-x.css", "a{}"},
                                        {"/docs.html", "docs"},
                                        {"/guide/index.html", "guide"},
                                        {"/a b.txt", "space"},
                                        {"/ação.txt", "utf8"}});
  // The rows cover the exact key, then the path with .html added, then with /index.html added, and
  // last the fallback to /index.html. Paths are percent-decoded before the lookup, so an escaped
  // space finds the key with a real one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},
      {"/settings", "/index.html"},  // no /settings, /settings.html, /settings/index.html
      {"/assets/index-x.css", "/assets/index-x.css"},
      {"/assets/index-x.css/", "/assets/index-x.css"},  // one trailing slash goes
      {"/assets/index-x.css//", "/index.html"},         // only one
      {"/docs", "/docs.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/a%20b.txt", "/a b.txt"},
      {"/a%c3%a7%c3%a3o.txt", "/ação.txt"},
      {"/%ff", "/index.html"},  // becomes U+FFFD, which matches nothing
      {"/../index.html", "/index.html"},
      {"//assets/index-x.css", "/index.html"},  // one leading slash goes
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(assets::resolve(d, path), key) << path;

  const AppDescription without_page = with_assets({{"/assets/index-x.css", "a{}"}});
  // The fallback needs /index.html to be among the assets; without it an unknown path has no key
  // at all.
  EXPECT_EQ(assets::resolve(without_page, "/settings"), std::nullopt);
  EXPECT_EQ(assets::resolve(AppDescription{}, "/"), std::nullopt);
}

TEST(ShellAssets, PercentDecodingIsLossy) {
  // An escape that is cut short or not hexadecimal stays as written. Decoded bytes that are not
  // valid UTF-8, such as a lone ff or the lead byte c3 without its continuation, become EF BF BD,
  // the UTF-8 form of U+FFFD.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%41b", "Ab"}, {"a%2Fb", "a/b"},        {"%4", "%4"},    {"%zz1", "%zz1"},
      {"%", "%"},     {"%ff", "\xEF\xBF\xBD"}, {"%C3%A9", "é"}, {"%c3", "\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(assets::percent_decode_lossy(in), out) << in;
}

TEST(ShellAssets, MimeTypesFollowTheExtension) {
  // Upper-case extensions count the same, and a path without an extension gets the generic binary
  // type.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},        {"/assets/index-a.js", "text/javascript"},
      {"/assets/index-a.css", "text/css"}, {"/logo.SVG", "image/svg+xml"},
      {"/font.woff2", "font/woff2"},       {"/data", "application/octet-stream"},
  };
  for (const auto& [path, mime] : cases) EXPECT_EQ(assets::mime_for(path), mime) << path;
}

TEST(ShellAssets, PagesGetOwnNoncesAndTheCompletedPolicy) {
  AppDescription d = with_assets({});
  uint64_t next = 41;
  // Increments before returning, so the first nonce drawn is 42 and the numbers show the order of
  // drawing.
  const assets::NonceSource counter = [&next] { return ++next; };

  std::string html = R"(<style nonce="__NORVIX_STYLE_NONCE__"></style><style nonce="__NORVIX_STYLE_NONCE__"></style>)"
                     R"(<script nonce="__NORVIX_SCRIPT_NONCE__"></script>)";
  const std::string policy = assets::complete_page(d, html, counter);
  EXPECT_EQ(nonces_in(html), (std::vector<std::string>{"43", "44", "42"}));  // scripts first, then styles
  // The directive's own sources come first, then the nonces, then the digests. Styles below get
  // nonces only.
  EXPECT_EQ(sources_of(policy, "script-src"),
            (std::vector<std::string>{"'self'", "'nonce-42'", "'sha256-AAA='", "'sha256-BBB='"}));
  EXPECT_EQ(sources_of(policy, "style-src"),
            (std::vector<std::string>{"'self'", "'unsafe-inline'", "'nonce-43'", "'nonce-44'"}));
  EXPECT_EQ(sources_of(policy, "img-src"), (std::vector<std::string>{"'self'", "data:", "https:"}));
  // Completion keeps the policy's order: default-src was written first and still is.
  EXPECT_EQ(assets::parse_policy(policy).front().name, "default-src");

  // Completion switched off leaves the directive and the placeholder alone.
  d.complete_script_src = false;
  std::string untouched = R"(<script nonce="__NORVIX_SCRIPT_NONCE__"></script>)";
  // With the flag off, the digests stay out as well as the nonce.
  EXPECT_EQ(sources_of(assets::complete_page(d, untouched, counter), "script-src"), std::vector<std::string>{"'self'"});
  EXPECT_NE(untouched.find("__NORVIX_SCRIPT_NONCE__"), std::string::npos);

  // A directive the policy lacks starts from default-src, so 'self' keeps loading.
  d.complete_script_src = true;
  d.csp = "default-src 'self'";
  std::string page;
  // Browsers stop consulting default-src for scripts once script-src exists, so the new directive
  // must repeat its sources. The empty page has no placeholder, so no nonce appears.
  EXPECT_EQ(sources_of(assets::complete_page(d, page, counter), "script-src"),
            (std::vector<std::string>{"'self'", "'sha256-AAA='", "'sha256-BBB='"}));
}

TEST(ShellAssets, ServingDecompressesAndOnlyPagesCarryThePolicy) {
  const std::string page = R"(<html><style nonce="__NORVIX_STYLE_NONCE__">a{}</style></html>)";
  const std::string script(70000, 'x');  // more than one output chunk
  const AppDescription d = with_assets({{"/index.html", page}, {"/assets/index-a.js", script}});

  auto first = assets::serve(d, "/");
  // No asset has this name, so the same page is served by the fallback, as a second load.
  auto second = assets::serve(d, "/settings");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->key, "/index.html");
  EXPECT_EQ(first->mime, "text/html");
  ASSERT_TRUE(first->csp.has_value());
  const auto n1 = nonces_in(first->body), n2 = nonces_in(second->body);
  ASSERT_EQ(n1.size(), 1u);
  ASSERT_EQ(n2.size(), 1u);
  EXPECT_NE(n1[0], n2[0]) << "each load gets fresh nonces";
  EXPECT_FALSE(n1[0].empty());
  EXPECT_EQ(n1[0].find_first_not_of("0123456789"), std::string::npos) << "decimal";
  const auto style = sources_of(*first->csp, "style-src");
  // The nonce in the body must be the one in the policy returned with it, or the browser would not
  // match the two.
  EXPECT_EQ(std::count(style.begin(), style.end(), "'nonce-" + n1[0] + "'"), 1);

  auto js = assets::serve(d, "/assets/index-a.js");
  ASSERT_TRUE(js.ok());
  EXPECT_EQ(js->body, script);
  EXPECT_EQ(js->mime, "text/javascript");
  EXPECT_FALSE(js->csp.has_value());

  AppDescription corrupt = d;
  // The key still resolves, so the failure comes from decompression; the empty description after
  // it fails earlier, at the lookup.
  corrupt.assets["/index.html"].compressed = "not brotli";
  EXPECT_FALSE(assets::serve(corrupt, "/").ok());
  EXPECT_FALSE(assets::serve(AppDescription{}, "/").ok());
}

TEST(ShellAssets, NoncesComeFromTheRandomSource) {
  std::set<uint64_t> seen;
  for (int i = 0; i < 16; ++i) seen.insert(assets::random_nonce());
  // For uniform 64-bit values, 16 draws make 120 pairs, so a chance repeat is about 120 in 2^64.
  EXPECT_EQ(seen.size(), 16u);
}

TEST(AppDescription, CompiledInValues) {
  const AppDescription d = build_app_context();
  EXPECT_EQ(d.product_name, "norvix-dock");
  EXPECT_EQ(d.version, "0.4.0");
  EXPECT_EQ(d.identifier, "com.norvix.dock");
  EXPECT_EQ(d.authors, std::vector<std::string>{"Norvix Team"});
  EXPECT_EQ(d.package_description, "Norvix Dock - Dock moderno de alta performance para Windows e macOS");
  EXPECT_EQ(d.csp,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "font-src 'self' data:;");
  EXPECT_TRUE(d.complete_script_src);
  EXPECT_TRUE(d.complete_style_src);
  EXPECT_EQ(d.access.window_labels, (std::vector<std::string>{"main", "settings", "clipboard-library"}));
  EXPECT_EQ(d.access.allowed_commands, (std::vector<std::string>{"plugin:event|listen", "plugin:event|unlisten",
                                                                 "plugin:clipboard-manager|read_text"}));
  // 32 × 32 pixels at 4 bytes each.
  EXPECT_EQ(d.default_icon_rgba.size(), 4096u);
  EXPECT_EQ(d.default_icon_width, 32u);

  // The table fills this by position, so the order of the eight flags matters: swapping two would
  // still compile. An empty min_w or min_h means the window has no minimum.
  struct Row {
    std::string label, url, title;
    double w, h;
    std::optional<double> min_w, min_h;
    bool visible, resizable, transparent, decorations, on_top, skip_taskbar, shadow, center;
  };
  const std::vector<Row> table = {
      {"main", "index.html", "Norvix Dock", 1360, 480, {}, {}, true, false, true, false, true, true, false, false},
      {"settings", "index.html?view=settings", "Ajustes do Norvix Dock", 760, 560, 680, 480, false, true, false, true,
       true, false, true, true},
      {"clipboard-library", "index.html?view=clipboard-library", "Biblioteca de Clipboard & OCR — Norvix Dock", 1020,
       640, 840, 520, false, true, false, true, true, false, true, true},
  };
  // Fatal, because the loop indexes d.windows by the table's size.
  ASSERT_EQ(d.windows.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const WindowConfig& w = d.windows[i];
    const Row& r = table[i];
    EXPECT_EQ(std::tie(w.label, w.url, w.title, w.width, w.height, w.min_width, w.min_height),
              std::tie(r.label, r.url, r.title, r.w, r.h, r.min_w, r.min_h));
    EXPECT_EQ((std::vector<bool>{w.visible, w.resizable, w.transparent, w.decorations, w.always_on_top, w.skip_taskbar,
                                 w.shadow, w.center}),
              (std::vector<bool>{r.visible, r.resizable, r.transparent, r.decorations, r.on_top, r.skip_taskbar,
                                 r.shadow, r.center}))
        << r.label;
  }
  // Bytes, not characters: the title has 43 characters, and its long dash takes 3 bytes in UTF-8.
  EXPECT_EQ(d.windows[2].title.size(), 45u);
}

TEST(AppDescription, EmbeddedFrontEndAndItsDigests) {
  const AppDescription d = build_app_context();
  // A build without a front end is valid, so the test is skipped, not failed.
  if (d.assets.empty()) GTEST_SKIP() << "built without a front end (frontend/dist empty)";
  ASSERT_TRUE(d.assets.count("/index.html"));

  // Each digest is the SHA-256 of one served script, one per script.
  std::set<std::string> script_digests;
  for (const auto& [key, asset] : d.assets) {
    if (!key.ends_with(".js")) continue;
    auto served = assets::serve(d, key);
    ASSERT_TRUE(served.ok()) << key;
    // Hashes the decompressed body, which is what the page's browser hashes too.
    script_digests.insert(sha256_source(served->body));
  }
  EXPECT_EQ(std::set<std::string>(d.script_digests.begin(), d.script_digests.end()), script_digests);
  // The sets above hide repeats; comparing the sizes catches a digest listed twice.
  EXPECT_EQ(d.script_digests.size(), script_digests.size());
  // 8 characters for `'sha256-`, 44 of Base64 for 32 bytes, and the closing quote.
  for (const auto& digest : d.script_digests) EXPECT_EQ(digest.size(), 53u) << digest;

  // The three windows' pages: the same page, the placeholder gone, its nonce named by the policy.
  std::vector<std::string> bodies;
  for (const auto& w : d.windows) {
    // Drops the query: "index.html?view=settings" asks for "/index.html". Without a '?', find
    // gives npos and substr keeps the whole url.
    auto served = assets::serve(d, "/" + w.url.substr(0, w.url.find('?')));
    ASSERT_TRUE(served.ok() && served->csp.has_value());
    EXPECT_EQ(served->key, "/index.html");
    EXPECT_EQ(served->body.find("__NORVIX_STYLE_NONCE__"), std::string::npos);
    const auto nonces = nonces_in(served->body);
    const auto style = sources_of(*served->csp, "style-src");
    for (const auto& n : nonces) EXPECT_NE(std::find(style.begin(), style.end(), "'nonce-" + n + "'"), style.end());
    const auto script = sources_of(*served->csp, "script-src");
    for (const auto& digest : d.script_digests)
      EXPECT_NE(std::find(script.begin(), script.end(), digest), script.end());
    std::string without_nonces = served->body;
    // Each load draws its own nonces, so the bodies can only be equal once these are replaced by a
    // fixed text.
    for (const auto& n : nonces) without_nonces.replace(without_nonces.find(n), n.size(), "N");
    bodies.push_back(without_nonces);
  }
  // Needs three windows, the count that CompiledInValues checks.
  EXPECT_EQ(bodies[0], bodies[1]);
  EXPECT_EQ(bodies[1], bodies[2]);
}

}  // namespace
}  // namespace norvix::shell
