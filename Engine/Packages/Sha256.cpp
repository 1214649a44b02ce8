/*
 * Wraps an OpenSSL digest context that is created by the constructor and freed by the destructor.
 * Data passes through `Update` in pieces of any length, `Final` closes the digest, and `Reset`
 * must come before the next one. An OpenSSL call that reports failure becomes an `Exception`.
 */
#include "Engine/Packages/Sha256.h"

#include <openssl/evp.h>

#include <algorithm>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Hex.h"

namespace Corvel {
namespace {

const EVP_MD* Algorithm()
{
    // Fetched once: the implicit fetch of EVP_sha256() would repeat the provider lookup at every init.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    // A failed fetch leaves `md` null, and the built-in algorithm is used instead.
    return md ? md : EVP_sha256();
}

EVP_MD_CTX* Ctx(void* context)
{
    return static_cast<EVP_MD_CTX*>(context);
}

} // namespace

Sha256::Sha256() : m_Context(EVP_MD_CTX_new())
{
    if (!m_Context)
        throw Exception("SHA-256: out of memory.");
    Reset();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(Ctx(m_Context));
}

void Sha256::Reset()
{
    if (EVP_DigestInit_ex(Ctx(m_Context), Algorithm(), nullptr) != 1)
        throw Exception("SHA-256: the digest could not be started.");
}

void Sha256::Update(std::span<const std::uint8_t> bytes)
{
    // An empty span may carry a null pointer, so it never reaches OpenSSL and leaves the digest
    // unchanged.
    if (!bytes.empty() && EVP_DigestUpdate(Ctx(m_Context), bytes.data(), bytes.size()) != 1)
        throw Exception("SHA-256: the digest could not be updated.");
}

Sha256::Digest Sha256::Final()
{
    Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(Ctx(m_Context), digest.data(), &length) != 1 || length != digest.size())
        throw Exception("SHA-256: the digest could not be finished.");
    return digest;
}

std::string Sha256::ToHex(const Digest& digest)
{
    return Hex::Encode(digest);
}

std::optional<Sha256::Digest> Sha256::ParseHex(std::string_view hex)
{
    Digest digest{};
    // Checked before decoding: 64 digits give exactly the 32 bytes the copy below has room for.
    if (hex.size() != digest.size() * 2)
        return std::nullopt;
    const auto bytes = Hex::Decode(hex);
    if (!bytes)
        return std::nullopt;
    std::copy(bytes->begin(), bytes->end(), digest.begin());
    return digest;
}

} // namespace Corvel
