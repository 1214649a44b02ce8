/*
 * Turns a manifest record and a file path into a container reader or plain bytes. OpenSource
 * chooses the stream, the start offset and the read cap from the bundle's kind. Open passes all
 * three on to a BundleReader, which takes over the stream, while ReadRaw applies them itself.
 */
#include "Engine/Packages/BundleFile.h"

#include <algorithm>
#include <limits>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/FileStream.h"
#include "Engine/Storage/MemoryStream.h"

namespace Corvel {
namespace {

// MaxReadSize limits a single read, and 0 means no limit. Kinds that set neither number start at
// byte 0 and read freely.
struct Source
{
    std::unique_ptr<Corvel::Stream> Input;
    std::uint64_t BaseOffset = 0;
    std::uint32_t MaxReadSize = 0;
};

Source OpenSource(const PackageBundleRecord& bundle, const std::string& filePath, IDecryptionServices* decryption)
{
    // Tested ahead of the switch, so the cases below can use the services without a null check of
    // their own.
    if (bundle.Kind != BundleKind::Plain && !decryption)
        throw InvalidOperationException("Bundle '" + bundle.BundleName + "' is " + PackageManifest::KindName(bundle.Kind) +
                                        ", but the package has no decryption services.");
    const DecryptFileInfo info{bundle.BundleName, filePath};
    Source source;
    switch (bundle.Kind) {
    case BundleKind::Plain:
        source.Input = std::make_unique<FileStream>(filePath, FileMode::Open, FileAccess::Read);
        break;
    case BundleKind::Offset:
        // The stream is not moved to the offset here; whoever reads from it must add BaseOffset.
        source.BaseOffset = decryption->GetFileOffset(info);
        source.Input = std::make_unique<FileStream>(filePath, FileMode::Open, FileAccess::Read);
        break;
    case BundleKind::Scrambled:
        source.Input = decryption->LoadFromStream(info);
        source.MaxReadSize = decryption->GetManagedReadBufferSize();
        // This stream comes from the host and may be null, unlike those built with make_unique.
        if (!source.Input)
            throw InvalidOperationException("The decryption services opened no stream for bundle '" +
                                            bundle.BundleName + "'.");
        break;
    case BundleKind::Memory:
        source.Input = std::make_unique<MemoryStream>(decryption->LoadFromMemory(info));
        break;
    default:
        throw NotSupportedException("Bundle '" + bundle.BundleName + "' has an unknown kind.");
    }
    return source;
}

} // namespace

BundleReader BundleFile::Open(const PackageBundleRecord& bundle, const std::string& filePath,
                              IDecryptionServices* decryption)
{
    if (bundle.IsRawFile)
        throw InvalidOperationException("Bundle '" + bundle.BundleName + "' is a raw file, not a bundle container.");
    Source source = OpenSource(bundle, filePath, decryption);
    return BundleReader(std::move(source.Input), bundle.FileName, source.BaseOffset, source.MaxReadSize);
}

std::vector<std::uint8_t> BundleFile::ReadRaw(const PackageBundleRecord& bundle, const std::string& filePath,
                                              IDecryptionServices* decryption)
{
    Source source = OpenSource(bundle, filePath, decryption);
    const std::int64_t length = source.Input->Length();
    // Must come before the subtraction, which is unsigned: length 10 with offset 16 would wrap to
    // a huge size.
    if (source.BaseOffset > static_cast<std::uint64_t>(length))
        throw FormatException("Bundle '" + bundle.FileName + "' is damaged: the file is shorter than its start offset.");
    const std::uint64_t size = static_cast<std::uint64_t>(length) - source.BaseOffset;
    // Keeps the cast to size_t below from cutting the size short where size_t has 32 bits.
    if (size > std::numeric_limits<std::size_t>::max() / 2)
        throw FormatException("Bundle '" + bundle.FileName + "' is too large to read at once.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    source.Input->Seek(static_cast<std::int64_t>(source.BaseOffset), SeekOrigin::Begin);
    // With 10 bytes to read and a cap of 4, the loop asks for 4, 4 and then 2.
    const std::size_t chunk = source.MaxReadSize == 0 ? bytes.size() : source.MaxReadSize;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t n = source.Input->Read(std::span(bytes).subspan(done, std::min(chunk, bytes.size() - done)));
        // A short read is normal and the loop goes on, but zero bytes means the end; without this
        // test it would never finish.
        if (n == 0)
            throw FormatException("Bundle '" + bundle.FileName + "' is damaged: the file ended early.");
        done += n;
    }
    return bytes;
}

} // namespace Corvel
