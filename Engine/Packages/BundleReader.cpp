/*
 * Reads a bundle container: the constructor loads and checks the whole asset table, so later
 * lookups and reads can rely on it. ReadTable fills m_Assets in file order and builds two sorted
 * index lists, which the address and path lookups search by halving. Payload bytes are not kept;
 * each read fetches them through ReadRange. That method moves the position of the one stream, so
 * reads on the same reader must not overlap in time.
 */
#include "Engine/Packages/BundleReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/Stream.h"

namespace Corvel {
namespace {

/// Little-endian reads from the table bytes; each read checks what remains.
class Cursor
{
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    // Take never moves m_At past the end, so this subtraction cannot wrap.
    [[nodiscard]] std::size_t Remaining() const noexcept { return m_Bytes.size() - m_At; }

    /// False when fewer than `count` bytes remain.
    bool Take(std::size_t count, const std::uint8_t*& out) noexcept
    {
        // Comparing with what remains avoids adding count to m_At, a sum that could overflow.
        if (count > Remaining())
            return false;
        out = m_Bytes.data() + m_At;
        m_At += count;
        return true;
    }

    template <class T>
    bool Read(T& value) noexcept
    {
        const std::uint8_t* p = nullptr;
        if (!Take(sizeof(T), p))
            return false;
        // Built byte by byte, so the result depends on neither the host's byte order nor
        // alignment: bytes 34 12 (hex) give 0x1234.
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<T>(v | static_cast<T>(static_cast<T>(p[i]) << (8 * i)));
        value = v;
        return true;
    }

    bool ReadString(std::string& value) noexcept
    {
        std::uint16_t length = 0;
        const std::uint8_t* p = nullptr;
        // On failure the cursor may already stand past the length, so the caller must give up on
        // the table and not retry.
        if (!Read(length) || !Take(length, p))
            return false;
        value.assign(reinterpret_cast<const char*>(p), length);
        return true;
    }

private:
    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_At = 0;
};

// Subtracts instead of adding, since offset + size could wrap. With total 100, offset 90 and size
// 20 fail because 20 > 10; offset 100 with size 0 passes.
bool RangeInside(std::uint64_t offset, std::uint64_t size, std::uint64_t total) noexcept
{
    return offset <= total && size <= total - offset;
}

bool HasNul(const std::string& text) noexcept { return text.find('\0') != std::string::npos; }

} // namespace

BundleReader::BundleReader(std::unique_ptr<Stream> stream, std::string name, std::uint64_t baseOffset,
                           std::uint32_t maxReadSize)
    : m_Stream(std::move(stream)), m_Name(std::move(name)), m_BaseOffset(baseOffset), m_MaxReadSize(maxReadSize)
{
    if (!m_Stream)
        throw ArgumentNullException("stream");
    if (!m_Stream->CanRead() || !m_Stream->CanSeek())
        throw ArgumentException("A bundle is read through a readable, seekable stream.", "stream");
    // Comes last because it uses the members set above. If it throws, no reader exists, so a
    // constructed one has a checked table.
    ReadTable();
}

BundleReader::~BundleReader() = default;
BundleReader::BundleReader(BundleReader&&) noexcept = default;
BundleReader& BundleReader::operator=(BundleReader&&) noexcept = default;

// Always throws, so the checks that call it need no return after them.
void BundleReader::Damaged(const std::string& fault) const
{
    throw FormatException("Bundle '" + m_Name + "' is damaged: " + fault + ".");
}

void BundleReader::ReadTable()
{
    const std::int64_t streamLength = m_Stream->Length();
    // Guards the unsigned subtraction that follows.
    if (m_BaseOffset > static_cast<std::uint64_t>(streamLength))
        Damaged("the file is shorter than the bundle's start offset");
    const std::uint64_t length = static_cast<std::uint64_t>(streamLength) - m_BaseOffset;
    if (length < BundleFormat::HeaderSize)
        Damaged("the file is shorter than a bundle header");

    std::uint8_t header[BundleFormat::HeaderSize];
    // Offset 0 is the bundle's first byte, not the file's; ReadRange adds m_BaseOffset.
    ReadRange(0, BundleFormat::HeaderSize, header);
    if (std::memcmp(header, BundleFormat::Magic, sizeof BundleFormat::Magic) != 0)
        Damaged("it does not begin with the bundle magic");
    // The 28 bytes after the magic are exactly the fields read below (2 + 2 + 4 + 4 + 8 + 8), so
    // those reads cannot run short and their result is dropped.
    Cursor h(std::span<const std::uint8_t>(header + 4, BundleFormat::HeaderSize - 4));
    std::uint16_t version = 0;
    std::uint16_t flags = 0;
    std::uint32_t count = 0;
    std::uint32_t tableSize = 0;
    std::uint64_t payloadSize = 0;
    std::uint64_t reserved = 0;
    (void)(h.Read(version) && h.Read(flags) && h.Read(count) && h.Read(tableSize) && h.Read(payloadSize) &&
           h.Read(reserved));
    if (version != BundleFormat::Version)
        Damaged("format version " + std::to_string(version) + " is not " + std::to_string(BundleFormat::Version));
    if (flags != 0 || reserved != 0)
        Damaged("reserved header fields are set");
    // Has to precede the payload check, whose subtraction would wrap for an oversized table.
    if (tableSize > length - BundleFormat::HeaderSize)
        Damaged("the asset table runs past the end of the file");
    // The match must be exact, so extra bytes at the end are refused too. A length of 1000 with a
    // table of 168 leaves a payload of 800.
    if (payloadSize != length - BundleFormat::HeaderSize - tableSize)
        Damaged("the payload size " + std::to_string(payloadSize) + " does not match the file (" +
                std::to_string(length - BundleFormat::HeaderSize - tableSize) + " bytes after the table)");
    // Bounds the count before m_Assets is resized, so a damaged header cannot ask for a huge
    // allocation. An entry takes at least 26 bytes, so a table of 260 holds at most 10.
    if (count > tableSize / BundleFormat::MinEntrySize)
        Damaged("the asset count " + std::to_string(count) + " does not fit the asset table");
    // An absolute stream position, base offset included, unlike the offsets that ReadRange takes.
    m_PayloadStart = m_BaseOffset + BundleFormat::HeaderSize + tableSize;
    m_PayloadSize = payloadSize;

    std::vector<std::uint8_t> table(tableSize);
    ReadRange(BundleFormat::HeaderSize, tableSize, table);
    Cursor c(table);
    m_Assets.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        BundleAssetEntry& e = m_Assets[i];
        const std::string where = "asset " + std::to_string(i);
        std::uint16_t tagCount = 0;
        if (!c.ReadString(e.Address) || !c.ReadString(e.Path) || !c.ReadString(e.Type) || !c.Read(tagCount))
            Damaged(where + " runs past the end of the asset table");
        // Each tag needs at least its two length bytes, which bounds the resize below.
        if (tagCount > c.Remaining() / 2)
            Damaged(where + " has more tags than the table holds");
        e.Tags.resize(tagCount);
        for (std::string& tag : e.Tags)
            if (!c.ReadString(tag))
                Damaged(where + " runs past the end of the asset table");
        std::uint16_t subCount = 0;
        if (!c.Read(e.Offset) || !c.Read(e.Size) || !c.Read(subCount))
            Damaged(where + " runs past the end of the asset table");
        // The same bound for sub-assets, at 20 bytes or more each.
        if (subCount > c.Remaining() / BundleFormat::MinSubAssetSize)
            Damaged(where + " has more sub-assets than the table holds");
        e.SubAssets.resize(subCount);
        for (BundleSubAsset& s : e.SubAssets) {
            if (!c.ReadString(s.Name) || !c.ReadString(s.Type) || !c.Read(s.Offset) || !c.Read(s.Size))
                Damaged(where + " runs past the end of the asset table");
            // Checked against the whole payload, not the parent's range, so a sub-asset's bytes
            // need not lie within its asset's.
            if (!RangeInside(s.Offset, s.Size, m_PayloadSize))
                Damaged("a sub-asset of " + where + " lies outside the payload");
            if (s.Name.empty() || HasNul(s.Name) || HasNul(s.Type))
                Damaged("a sub-asset of " + where + " has an empty or invalid name");
        }
        if (!RangeInside(e.Offset, e.Size, m_PayloadSize))
            Damaged(where + " lies outside the payload");
        if (e.Address.empty() || HasNul(e.Address) || HasNul(e.Path) || HasNul(e.Type))
            Damaged(where + " has an empty or invalid address");
        for (const std::string& tag : e.Tags)
            if (tag.empty() || HasNul(tag))
                Damaged(where + " has an empty or invalid tag");
    }
    // Every table byte must belong to an entry; leftovers mean that the count and the table size
    // disagree.
    if (c.Remaining() != 0)
        Damaged("the asset table has " + std::to_string(c.Remaining()) + " bytes after its last asset");

    // Sorts indexes and leaves m_Assets in file order: addresses "b", "a", "c" give the order 1,
    // 0, 2. Sorting puts equal keys side by side, so comparing neighbours finds every duplicate.
    auto index = [this](std::vector<std::uint32_t>& order, std::string BundleAssetEntry::*key, const char* what) {
        order.resize(m_Assets.size());
        for (std::uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return m_Assets[a].*key < m_Assets[b].*key; });
        for (std::size_t i = 1; i < order.size(); ++i)
            if (m_Assets[order[i - 1]].*key == m_Assets[order[i]].*key)
                Damaged(std::string("two assets have the ") + what + " '" + m_Assets[order[i]].*key + "'");
    };
    index(m_ByAddress, &BundleAssetEntry::Address, "address");
    // Paths may be empty, but two empty ones count as duplicates.
    index(m_ByPath, &BundleAssetEntry::Path, "path");
    // The views point into the entries' own strings, which do not change during this loop.
    // Sub-asset names need to be unique only within their asset.
    std::vector<std::string_view> names;
    for (const BundleAssetEntry& e : m_Assets) {
        names.assign(e.SubAssets.size(), {});
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = e.SubAssets[i].Name;
        std::sort(names.begin(), names.end());
        const auto twin = std::adjacent_find(names.begin(), names.end());
        if (twin != names.end())
            Damaged("asset '" + e.Address + "' has two sub-assets named '" + std::string(*twin) + "'");
    }
}

const BundleAssetEntry* BundleReader::FindByAddress(std::string_view address) const noexcept
{
    // Finds the first address not below the key, which may be a different one: looking for "b"
    // among "a" and "c" lands on "c". Hence the equality test before returning. The pointer refers
    // into m_Assets and is valid only while the reader keeps that table.
    const auto it = std::lower_bound(m_ByAddress.begin(), m_ByAddress.end(), address,
                                     [this](std::uint32_t i, std::string_view key) { return m_Assets[i].Address < key; });
    return it != m_ByAddress.end() && m_Assets[*it].Address == address ? &m_Assets[*it] : nullptr;
}

const BundleAssetEntry* BundleReader::FindByPath(std::string_view path) const noexcept
{
    const auto it = std::lower_bound(m_ByPath.begin(), m_ByPath.end(), path,
                                     [this](std::uint32_t i, std::string_view key) { return m_Assets[i].Path < key; });
    return it != m_ByPath.end() && m_Assets[*it].Path == path ? &m_Assets[*it] : nullptr;
}

// Scans in table order; ReadTable refused repeated names, so the first match is the only one.
const BundleSubAsset* BundleReader::FindSubAsset(const BundleAssetEntry& asset, std::string_view name) noexcept
{
    for (const BundleSubAsset& s : asset.SubAssets)
        if (s.Name == name)
            return &s;
    return nullptr;
}

// `offset` counts from the bundle's first byte.
void BundleReader::ReadRange(std::uint64_t offset, std::uint64_t size, std::span<std::uint8_t> destination)
{
    if (destination.size() != size)
        throw ArgumentException("The destination must hold exactly the asset's bytes.", "destination");
    constexpr auto maxPosition = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t start = m_BaseOffset + offset;
    // The offset is tested first so that the subtraction cannot wrap. The sum in start may have
    // wrapped already, but it is used only once this check has passed.
    if (offset > maxPosition || m_BaseOffset > maxPosition - offset)
        Damaged("a range starts beyond the largest file position");
    m_Stream->Seek(static_cast<std::int64_t>(start), SeekOrigin::Begin);
    const std::size_t chunk = m_MaxReadSize == 0 ? destination.size() : m_MaxReadSize;
    std::size_t done = 0;
    while (done < destination.size()) {
        const std::size_t want = std::min(chunk, destination.size() - done);
        const std::size_t n = m_Stream->Read(destination.subspan(done, want));
        // A stream may return fewer bytes than asked, and the loop continues; zero would repeat
        // forever.
        if (n == 0)
            Damaged("the file ended inside a range the table names");
        done += n;
    }
}

// The entry must come from this reader, because its range was checked against this payload only
// and is not checked again here.
void BundleReader::ReadAsset(const BundleAssetEntry& asset, std::span<std::uint8_t> destination)
{
    // ReadRange adds the base offset itself, so it is taken out here. With base 100 and a table of
    // 200, the payload starts at 332 and the offset passed is 232 plus the asset's own.
    ReadRange(m_PayloadStart - m_BaseOffset + asset.Offset, asset.Size, destination);
}

std::vector<std::uint8_t> BundleReader::ReadAsset(const BundleAssetEntry& asset)
{
    std::vector<std::uint8_t> bytes(asset.Size);
    ReadAsset(asset, bytes);
    return bytes;
}

// The sub-asset's offset counts from the payload's start, not from its parent's bytes, so the
// parent entry is not needed.
std::vector<std::uint8_t> BundleReader::ReadSubAsset(const BundleSubAsset& subAsset)
{
    std::vector<std::uint8_t> bytes(subAsset.Size);
    ReadRange(m_PayloadStart - m_BaseOffset + subAsset.Offset, subAsset.Size, bytes);
    return bytes;
}

} // namespace Corvel
