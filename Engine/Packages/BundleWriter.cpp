/*
 * Serialises the added assets into one byte vector: magic, header fields, asset table, then
 * payload. `Write` goes over the assets twice: the first pass checks them and builds the table
 * while a running payload size hands out offsets, the second appends the bytes. Both passes must
 * take an asset's own bytes first and its sub-assets after, in the same order, or the offsets in
 * the table point at the wrong data.
 */
#include "Engine/Packages/BundleWriter.h"

#include <cstring>
#include <set>

#include "Engine/Core/Exception.h"

namespace Corvel {
namespace {

template <class T>
void Put(std::vector<std::uint8_t>& out, T value)
{
    // Lowest byte first, whatever the host's byte order: a 16-bit 0x1234 goes out as 34 12.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& text, const std::string& where)
{
    if (text.size() > BundleFormat::MaxStringLength)
        throw ArgumentException(where + " is longer than 65535 bytes.", "asset");
    if (text.find('\0') != std::string::npos)
        throw ArgumentException(where + " holds a NUL character.", "asset");
    // The length check above must come first: this cast would silently cut a longer size, and a
    // reader would then lose its place in the table.
    Put(out, static_cast<std::uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void PutCount(std::vector<std::uint8_t>& out, std::size_t count, const std::string& where)
{
    if (count > BundleFormat::MaxListCount)
        throw ArgumentException(where + " has more than 65535 entries.", "asset");
    Put(out, static_cast<std::uint16_t>(count));
}

} // namespace

void BundleWriter::Add(Asset asset) { m_Assets.push_back(std::move(asset)); }

std::vector<std::uint8_t> BundleWriter::Write() const
{
    std::vector<std::uint8_t> table;
    std::uint64_t payloadSize = 0;
    std::set<std::string> addresses;
    std::set<std::string> paths;
    for (const Asset& a : m_Assets) {
        const std::string where = "Asset '" + a.Address + "'";
        if (a.Address.empty())
            throw ArgumentException("An asset address is empty.", "asset");
        if (!addresses.insert(a.Address).second)
            throw ArgumentException(where + " is added twice.", "asset");
        if (!paths.insert(a.Path).second)
            throw ArgumentException(where + " repeats the path '" + a.Path + "'.", "asset");
        PutString(table, a.Address, where);
        PutString(table, a.Path, where + " path");
        PutString(table, a.Type, where + " type");
        PutCount(table, a.Tags.size(), where + " tags");
        for (const std::string& tag : a.Tags) {
            if (tag.empty())
                throw ArgumentException(where + " has an empty tag.", "asset");
            PutString(table, tag, where + " tag");
        }
        // Offsets count from the start of the payload, not of the bundle. A first asset of 10
        // bytes with a 4-byte sub-asset gets offset 0, its sub-asset 10, and the next asset 14.
        Put(table, payloadSize);
        Put(table, static_cast<std::uint64_t>(a.Bytes.size()));
        payloadSize += a.Bytes.size();
        PutCount(table, a.SubAssets.size(), where + " sub-assets");
        // A fresh set for each asset, so two assets may use the same sub-asset name.
        std::set<std::string> names;
        for (const SubAsset& s : a.SubAssets) {
            if (s.Name.empty() || !names.insert(s.Name).second)
                throw ArgumentException(where + " has an empty or repeated sub-asset name.", "asset");
            PutString(table, s.Name, where + " sub-asset");
            PutString(table, s.Type, where + " sub-asset type");
            Put(table, payloadSize);
            Put(table, static_cast<std::uint64_t>(s.Bytes.size()));
            payloadSize += s.Bytes.size();
        }
    }
    if (table.size() > 0xFFFFFFFFu || m_Assets.size() > 0xFFFFFFFFu)
        throw ArgumentException("The asset table is larger than 4 GiB.", "asset");

    std::vector<std::uint8_t> out(std::begin(BundleFormat::Magic), std::end(BundleFormat::Magic));
    out.reserve(BundleFormat::HeaderSize + table.size() + payloadSize);
    // `Put` writes as many bytes as its argument's type has, so the types and the order of these
    // calls are the header layout; changing one shifts every field after it.
    Put(out, BundleFormat::Version);
    Put(out, std::uint16_t{0});
    Put(out, static_cast<std::uint32_t>(m_Assets.size()));
    Put(out, static_cast<std::uint32_t>(table.size()));
    Put(out, payloadSize);
    Put(out, std::uint64_t{0});
    out.insert(out.end(), table.begin(), table.end());
    for (const Asset& a : m_Assets) {
        out.insert(out.end(), a.Bytes.begin(), a.Bytes.end());
        for (const SubAsset& s : a.SubAssets)
            out.insert(out.end(), s.Bytes.begin(), s.Bytes.end());
    }
    return out;
}

} // namespace Corvel
