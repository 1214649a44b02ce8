/*
 * Makes, checks and converts Ed25519 keys and signatures on top of OpenSSL's EVP interface.
 * Fixed-size byte arrays go in and out, and the OpenSSL objects live no longer than one call, so
 * nothing is shared between calls. Generating and signing both load the private key from its seed
 * through one helper. Making a key or signature throws on failure, while checking one answers
 * false.
 */
#include "Engine/Packages/PackageSignature.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Hex.h"

namespace Corvel {
namespace {

struct KeyDeleter
{
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct ContextDeleter
{
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using ContextPtr = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

KeyPtr PrivateKey(const PackageSignature::Key& seed)
{
    // Ed25519's raw private key is the 32-byte seed; OpenSSL derives the public half from it while
    // loading.
    KeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    if (!key)
        throw Exception("Ed25519 is not available.");
    return key;
}

template <std::size_t N>
std::array<std::uint8_t, N> ParseHex(std::string_view text, const std::string& what)
{
    constexpr std::string_view space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    // Trims both ends: " ab\n" has first = 1 and last = 2, so substr takes 2 characters. Text of
    // white space alone becomes empty and fails the length test.
    text = first == std::string_view::npos ? std::string_view{} : text.substr(first, text.find_last_not_of(space) - first + 1);
    // The length is tested before decoding, so a key needs exactly 64 digits and a signature 128.
    const auto bytes = text.size() == 2 * N ? Hex::Decode(text) : std::nullopt;
    if (!bytes)
        throw FormatException("The " + what + " is not " + std::to_string(2 * N) + " hex digits.");
    std::array<std::uint8_t, N> out{};
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return out;
}

} // namespace

PackageSignature::KeyPair PackageSignature::GenerateKeyPair()
{
    KeyPair pair;
    // RAND_bytes returns 1 on success; going on after another result would hand out a predictable
    // key.
    if (RAND_bytes(pair.PrivateKey.data(), static_cast<int>(pair.PrivateKey.size())) != 1)
        throw Exception("The system's random source failed.");
    pair.PublicKey = PublicKeyOf(pair.PrivateKey);
    return pair;
}

PackageSignature::Key PackageSignature::PublicKeyOf(const Key& privateKey)
{
    const KeyPtr key = PrivateKey(privateKey);
    Key publicKey{};
    std::size_t length = publicKey.size();
    // length carries the buffer's capacity in and the written size out, so both are checked.
    if (EVP_PKEY_get_raw_public_key(key.get(), publicKey.data(), &length) != 1 || length != publicKey.size())
        throw Exception("Ed25519 key derivation failed.");
    return publicKey;
}

PackageSignature::Signature PackageSignature::Sign(std::span<const std::uint8_t> message, const Key& privateKey)
{
    const KeyPtr key = PrivateKey(privateKey);
    const ContextPtr context(EVP_MD_CTX_new());
    Signature signature{};
    std::size_t length = signature.size();
    // No digest is named because Ed25519 hashes internally; it also needs the one-shot call over
    // the whole message.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) != 1 ||
        length != signature.size())
        throw Exception("Ed25519 signing failed.");
    return signature;
}

bool PackageSignature::Verify(std::span<const std::uint8_t> message, const Signature& signature, const Key& publicKey)
{
    const KeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    const ContextPtr context(EVP_MD_CTX_new());
    // A public key that cannot be loaded counts as a failed check, not as an exception.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL may return 0 or a negative value on failure, so the result is compared with 1 and
    // not used as a truth value.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

PackageSignature::Key PackageSignature::ParseKey(std::string_view text, const std::string& what)
{
    return ParseHex<KeySize>(text, what);
}

PackageSignature::Signature PackageSignature::ParseSignature(std::string_view text, const std::string& what)
{
    return ParseHex<SignatureSize>(text, what);
}

std::string PackageSignature::ToText(std::span<const std::uint8_t> bytes) { return Hex::Encode(bytes) + "\n"; }

} // namespace Corvel
