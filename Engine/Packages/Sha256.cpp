#include "Engine/Packages/Sha256.h"

#include <openssl/evp.h>

#include "Engine/Core/Exception.h"

namespace Corvel {
namespace {

const EVP_MD* Algorithm()
{
    // Fetched once: the implicit fetch of EVP_sha256() would repeat the provider lookup at every init.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md ? md : EVP_sha256();
}

EVP_MD_CTX* Ctx(void* context)
{
    return static_cast<EVP_MD_CTX*>(context);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex(digest.size() * 2, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = Digits[digest[i] >> 4];
        hex[2 * i + 1] = Digits[digest[i] & 15];
    }
    return hex;
}

std::optional<Sha256::Digest> Sha256::ParseHex(std::string_view hex)
{
    Digest digest{};
    if (hex.size() != digest.size() * 2)
        return std::nullopt;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

} // namespace Corvel
