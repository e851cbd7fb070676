#include "updater/crypto.hpp"

#include <cstring>

namespace norvix::updater_crypto {

namespace {

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// p = 2^255 - 19, little-endian.
constexpr unsigned char kFieldPrime[32] = {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                           0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                           0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f};

// y (sign bit cleared) below p, as RFC 8032 decoding requires.
bool y_is_canonical(const unsigned char* s) {
  for (int i = 31; i >= 0; --i) {
    const unsigned char b = i == 31 ? static_cast<unsigned char>(s[i] & 0x7f) : s[i];
    if (b < kFieldPrime[i]) return true;
    if (b > kFieldPrime[i]) return false;
  }
  return false;  // equal to p
}

// x = 0 happens only for y = 1 and y = p - 1; RFC 8032 refuses those with the sign bit set.
bool negative_zero_x(const unsigned char* s) {
  if ((s[31] & 0x80) == 0) return false;
  static const unsigned char one[32] = {1};
  unsigned char minus_one[32];
  std::memcpy(minus_one, kFieldPrime, 32);
  minus_one[0] = 0xec;
  unsigned char y[32];
  std::memcpy(y, s, 32);
  y[31] &= 0x7f;
  return std::memcmp(y, one, 32) == 0 || std::memcmp(y, minus_one, 32) == 0;
}

}  // namespace

std::optional<VerifyingKey> decode_verifying_key(std::string_view bytes) {
  if (!sodium_ready() || bytes.size() != 32) return std::nullopt;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  if (!y_is_canonical(s) || negative_zero_x(s)) return std::nullopt;
  // libsodium exposes point decoding only through its point operations; adding the point to
  // itself decodes it (x recovered from y, refused when none exists) without refusing small order.
  unsigned char sum[32];
  if (crypto_core_ed25519_add(sum, s, s) != 0) return std::nullopt;
  VerifyingKey key;
  std::memcpy(key.bytes.data(), s, 32);
  return key;
}

bool verify_strict(const VerifyingKey& key, std::string_view message, std::string_view signature) {
  if (!sodium_ready() || signature.size() != crypto_sign_BYTES) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     key.bytes.data()) == 0;
}

std::string to_hex(const unsigned char* data, size_t len) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (size_t i = 0; i < len; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 0x0f];
  }
  return out;
}

Sha256::Sha256() {
  sodium_ready();
  crypto_hash_sha256_init(&state_);
}

void Sha256::update(const void* data, size_t len) {
  crypto_hash_sha256_update(&state_, static_cast<const unsigned char*>(data), len);
}

std::string Sha256::hex_digest() {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state_, digest);
  return to_hex(digest, sizeof digest);
}

}  // namespace norvix::updater_crypto
