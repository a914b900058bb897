#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "sha256.h"

namespace floordraw::platform {

namespace {

[[noreturn]] void Fail() {
  throw std::runtime_error("CNG could not compute SHA-256");
}

// Opened once, and never closed, so a detached draw still hashing while the
// program exits does not find it gone. A reusable hash object (Windows 8 on)
// spares each call creating one.
struct Provider {
  BCRYPT_ALG_HANDLE handle = nullptr;
  bool reusable = false;
  ULONG objectBytes = 0;

  Provider() {
    reusable = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                          BCRYPT_HASH_REUSABLE_FLAG));
    if (!reusable && !BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM,
                                                                 nullptr, 0))) {
      handle = nullptr;
      return;
    }
    ULONG got = 0;
    if (!BCRYPT_SUCCESS(BCryptGetProperty(handle, BCRYPT_OBJECT_LENGTH,
                                          reinterpret_cast<PUCHAR>(&objectBytes),
                                          sizeof objectBytes, &got, 0))) {
      handle = nullptr;
    }
  }
};

const Provider& SharedProvider() {
  static const Provider* const provider = new Provider;
  return *provider;
}

// Each thread's own hash object and its memory.
class Hash {
 public:
  explicit Hash(const Provider& provider) : provider_(provider), object_(provider.objectBytes) {}
  ~Hash() {
    if (handle_ != nullptr) BCryptDestroyHash(handle_);
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  std::array<std::uint8_t, 32> Digest(std::span<const std::uint8_t> bytes) {
    if (provider_.handle == nullptr) Fail();
    if (handle_ == nullptr && !Create()) Fail();
    std::array<std::uint8_t, 32> digest;
    // BCryptHashData takes at most 4 GiB at a time.
    bool ok = true;
    for (std::size_t at = 0; ok && at < bytes.size();) {
      const auto part = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
      ok = BCRYPT_SUCCESS(BCryptHashData(handle_, const_cast<PUCHAR>(bytes.data() + at), part, 0));
      at += part;
    }
    ok = ok && BCRYPT_SUCCESS(BCryptFinishHash(handle_, digest.data(), 32, 0));
    // A finished hash that is not reusable cannot take another message.
    if (!ok || !provider_.reusable) {
      BCryptDestroyHash(handle_);
      handle_ = nullptr;
    }
    if (!ok) Fail();
    return digest;
  }

 private:
  bool Create() {
    if (BCRYPT_SUCCESS(BCryptCreateHash(provider_.handle, &handle_, object_.data(),
                                        static_cast<ULONG>(object_.size()), nullptr, 0,
                                        provider_.reusable ? BCRYPT_HASH_REUSABLE_FLAG : 0))) {
      return true;
    }
    handle_ = nullptr;
    return false;
  }

  const Provider& provider_;
  std::vector<UCHAR> object_;
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

}  // namespace

std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> bytes) {
  thread_local Hash hash(SharedProvider());
  return hash.Digest(bytes);
}

}  // namespace floordraw::platform
