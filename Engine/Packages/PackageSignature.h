#pragma once
/// Ed25519 signatures (OpenSSL EVP) of package manifests. The signature is detached: it covers the
/// manifest file's exact bytes and lives in a file of its own. Keys and signatures are stored as
/// lower-case hex text, one line (docs/packages.md):
///
///     private key file   64 hex digits: the 32-byte Ed25519 seed          (kept out of the repository)
///     public key         64 hex digits: the 32-byte Ed25519 public key    (in the settings asset)
///     signature file     128 hex digits: the 64-byte signature

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Corvel {

class PackageSignature
{
public:
    static constexpr std::size_t KeySize = 32;
    static constexpr std::size_t SignatureSize = 64;
    using Key = std::array<std::uint8_t, KeySize>;
    using Signature = std::array<std::uint8_t, SignatureSize>;

    struct KeyPair
    {
        Key PublicKey{};
        Key PrivateKey{};
    };

    /// A fresh key pair from the system's random source.
    [[nodiscard]] static KeyPair GenerateKeyPair();
    /// The public half of a private key.
    [[nodiscard]] static Key PublicKeyOf(const Key& privateKey);
    /// The signature of `message` with `privateKey`.
    [[nodiscard]] static Signature Sign(std::span<const std::uint8_t> message, const Key& privateKey);
    /// Whether `signature` is a valid signature of exactly `message` by the holder of `publicKey`.
    [[nodiscard]] static bool Verify(std::span<const std::uint8_t> message, const Signature& signature,
                                     const Key& publicKey);

    /// A key from its hex text; surrounding white space is ignored. Anything else throws
    /// `FormatException` naming `what` ("public key", "private key file '...'").
    [[nodiscard]] static Key ParseKey(std::string_view text, const std::string& what);
    /// A signature from its hex text, as `ParseKey`.
    [[nodiscard]] static Signature ParseSignature(std::string_view text, const std::string& what);
    /// The one-line text form (hex digits and a line feed) of a key or a signature.
    [[nodiscard]] static std::string ToText(std::span<const std::uint8_t> bytes);
};

} // namespace Corvel
