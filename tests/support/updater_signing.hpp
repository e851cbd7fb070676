#pragma once
// The updater tests' own release key and signer (never the built-in key), settings overrides
// that undo themselves, and the log file's lines.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.hpp"
#include "support/log.hpp"
#include "support/settings.hpp"
#include "support/waiting.hpp"
#include "updater/updater.hpp"

namespace norvix::testing {

inline std::string b64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

inline std::string sha256_hex(const std::string& bytes) {
  unsigned char d[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : d) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class TestSigner {
 public:
  // A fixed seed keeps runs reproducible; the key is this test suite's own.
  explicit TestSigner(unsigned char seed_byte = 0x5a) {
    if (sodium_init() < 0) throw std::runtime_error("sodium_init failed");
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (size_t i = 0; i < sizeof seed; ++i) seed[i] = static_cast<unsigned char>(seed_byte + i * 7);
    crypto_sign_seed_keypair(pk_, sk_, seed);
  }
  std::string public_key_b64() const { return b64(std::string(reinterpret_cast<const char*>(pk_), 32)); }

  // The six lines of the signed text, each ended by a line feed.
  static std::string signed_text(const std::string& version, const std::string& name, const std::string& sha256,
                                 uint64_t size, const std::string& context = "norvix-update-v1",
                                 const std::string& app = "norvix-dock") {
    return context + "\n" + app + "\n" + version + "\n" + name + "\n" + sha256 + "\n" + std::to_string(size) + "\n";
  }
  std::string sign_raw(const std::string& message) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk_);
    return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
  }
  std::string sign(const std::string& message) const { return b64(sign_raw(message)); }

  // A correctly signed asset for `content` published under `base`.
  RemoteAsset asset(const std::string& base, const std::string& version, const std::string& name,
                    const std::string& content, const std::string& platform = "macos-x64") const {
    RemoteAsset a;
    a.name = name;
    a.platform = platform;
    a.size = content.size();
    a.sha256 = sha256_hex(content);
    a.url = base + name;
    a.signature = sign(signed_text(version, name, a.sha256, a.size));
    return a;
  }

 private:
  unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk_[crypto_sign_SECRETKEYBYTES];
};

// Overrides settings of the implementation for a scope, then puts the built-in values back.
class ScopedUpdaterSettings {
 public:
  ScopedUpdaterSettings(const std::string& base_url, const std::string& public_key) {
    settings::override_for_tests("UPDATE_BASE_URL", base_url);
    settings::override_for_tests("UPDATE_PUBLIC_KEY", public_key);
  }
  ~ScopedUpdaterSettings() {
    settings::override_for_tests("UPDATE_BASE_URL", settings::built_in().update_base_url);
    settings::override_for_tests("UPDATE_PUBLIC_KEY", settings::built_in().update_public_key);
  }
  ScopedUpdaterSettings(const ScopedUpdaterSettings&) = delete;
  ScopedUpdaterSettings& operator=(const ScopedUpdaterSettings&) = delete;
};

// A fake `open` that records its argument and the SHA-256 of the file it was given, then marks
// the call finished (the program starts `open` without waiting for it).
inline void add_recording_open(FakeBin& bin) {
  bin.add_script("open", "sha256sum < \"$1\" | cut -c1-64 > \"$d/sha256\"\ntouch \"$d/done\"");
}

struct OpenCall {
  std::vector<std::string> args;
  std::string sha256;  // of the file when `open` ran
};

// Waits (up to 5 s) until `n` calls of the fake `open` have finished.
inline std::vector<OpenCall> wait_for_open(const FakeBin& bin, size_t n) {
  const auto log = bin.dir() / "open.calls";
  std::vector<std::filesystem::path> done;
  until([&] {
    done.clear();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(log, ec)) {
      if (std::filesystem::exists(e.path() / "done")) done.push_back(e.path());
    }
    return done.size() >= n;
  });
  std::sort(done.begin(), done.end());
  std::vector<OpenCall> out;
  const auto calls = bin.calls("open");
  for (size_t i = 0; i < calls.size() && i < done.size(); ++i) {
    std::string sha = read_file(done[i] / "sha256");
    while (!sha.empty() && (sha.back() == '\n' || sha.back() == ' ')) sha.pop_back();
    out.push_back({calls[i].args, sha});
  }
  return out;
}

// "[LEVEL] message" of each record in the log file of the current HOME.
inline std::vector<std::string> log_records() {
  std::vector<std::string> out;
  const auto path = log::file_path();
  if (path.empty() || !std::filesystem::exists(path)) return out;
  const std::string text = read_file(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Drop "[date][time][target]" but keep the level and the message.
    const size_t level = line.find("][app_lib::updater][");
    if (level != std::string::npos) out.push_back("[" + line.substr(level + 20));
    start = end + 1;
  }
  return out;
}

}  // namespace norvix::testing
