#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "sha256.h"

namespace floordraw::platform {

namespace {

// Fetched once: looking the digest up by name on every call costs more than
// hashing a short message. Never freed, so a detached draw still hashing while
// the program exits does not find it gone.
const EVP_MD* Digest() {
  static const EVP_MD* const digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return digest;
}

// One context per thread, reset on each call rather than made anew.
EVP_MD_CTX* Context() {
  thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
      EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  return context.get();
}

}  // namespace

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 32> digest;
  const EVP_MD* md = Digest();
  EVP_MD_CTX* context = Context();
  unsigned int size = 0;
  if (md == nullptr || context == nullptr || EVP_DigestInit_ex2(context, md, nullptr) != 1 ||
      EVP_DigestUpdate(context, bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(context, digest.data(), &size) != 1 || size != digest.size()) {
    throw std::runtime_error("libcrypto could not compute SHA-256");
  }
  return digest;
}

}  // namespace floordraw::platform
