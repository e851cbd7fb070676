#pragma once
// The updater's cryptography, on libsodium: Ed25519 key decoding and strict
// verification, SHA-256. The verifier tests run their public vectors through these same calls.
#include <sodium.h>

#include <optional>
#include <string>
#include <string_view>

#include "updater/updater.hpp"

namespace norvix::updater_crypto {

// 32 bytes that decode (RFC 8032) to a point of the curve; small-order points are accepted here.
std::optional<VerifyingKey> decode_verifying_key(std::string_view bytes);

// Strict Ed25519: S below the group order, neither R nor A of small order, canonical encodings,
// the equation without the cofactor. A signature that is not 64 bytes never verifies.
bool verify_strict(const VerifyingKey& key, std::string_view message, std::string_view signature);

// Lower-case hex of bytes.
std::string to_hex(const unsigned char* data, size_t len);

// Incremental SHA-256.
class Sha256 {
 public:
  Sha256();
  void update(const void* data, size_t len);
  std::string hex_digest();  // 64 lower-case hex digits

 private:
  crypto_hash_sha256_state state_;
};

}  // namespace norvix::updater_crypto
