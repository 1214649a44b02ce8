#include "Engine/Packages/Sha256.h"

#include <memory>

#include <openssl/evp.h>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/Hex.h"
#include "Engine/Storage/Stream.h"

namespace Corvel {
namespace {

struct ContextDeleter
{
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

Context Begin()
{
    Context context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw Exception("SHA-256 is not available.");
    return context;
}

Sha256::Digest Finish(EVP_MD_CTX* context)
{
    Sha256::Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1 || length != digest.size())
        throw Exception("SHA-256 failed.");
    return digest;
}

} // namespace

Sha256::Digest Sha256::Compute(std::span<const std::uint8_t> bytes)
{
    const Context context = Begin();
    if (EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1)
        throw Exception("SHA-256 failed.");
    return Finish(context.get());
}

Sha256::Digest Sha256::Compute(Stream& stream)
{
    const Context context = Begin();
    std::array<std::uint8_t, 64 * 1024> buffer;
    for (;;) {
        const std::size_t n = stream.Read(buffer);
        if (n == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), n) != 1)
            throw Exception("SHA-256 failed.");
    }
    return Finish(context.get());
}

std::string Sha256::ToHex(const Digest& digest) { return Hex::Encode(digest); }

} // namespace Corvel
