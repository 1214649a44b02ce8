// Byte-buffer reads of a 10,000-row configuration table (id, name, weight, flags list, position, enabled).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Config/IO/ByteBuffer.h"

namespace {

// Writes the table into a byte buffer once, then times decoding it back into rows, field by field.
// No names or tags are written beside the values, so BuildTable and the read loop must handle the
// same fields in the same order, and a change to one needs the same change in the other. The row
// count at the front sets how many rows the loop reads.
constexpr int Rows = 10000;

std::vector<std::uint8_t> BuildTable()
{
    QEL::Config::IO::ByteBuffer writer(Rows * 96);
    writer.WriteInt(Rows);
    for (int i = 0; i < Rows; ++i) {
        writer.WriteInt(100000 + i);
        writer.WriteUTF("item_name_" + std::to_string(i) + "_道具");
        writer.WriteFloat(static_cast<float>(i) * 0.25f);
        const std::vector<std::int32_t> flags{i % 3, i % 5, i % 7};
        writer.WriteListInt(flags);
        writer.WriteVector3({1.0f, 2.0f, static_cast<float>(i)});
        writer.WriteBool(i % 2 == 0);
    }
    // Copies the bytes up to the write index, leaving out the part of the buffer that was reserved
    // but not filled.
    return {writer.Buf().begin(), writer.Buf().begin() + writer.WriterIndex()};
}

struct Row
{
    std::int32_t Id;
    std::string Name;
    float Weight;
    std::vector<std::int32_t> Flags;
    Corvel::Vector3 Position;
    bool Enabled;
};

} // namespace

static void BM_ByteBuffer_ReadTable(benchmark::State& state)
{
    QEL::Config::IO::ByteBuffer buffer(BuildTable());
    std::vector<Row> rows;
    rows.reserve(Rows);
    for (auto _ : state) {
        // Goes back to the row count; otherwise the second iteration would read on from the end of
        // the table.
        buffer.ReaderIndex(0);
        rows.clear();
        const int count = buffer.ReadInt();
        for (int i = 0; i < count; ++i) {
            Row r;
            r.Id = buffer.ReadInt();
            r.Name = buffer.ReadUTF();
            r.Weight = buffer.ReadFloat();
            r.Flags = buffer.ReadListInt();
            r.Position = buffer.ReadVector3();
            r.Enabled = buffer.ReadBool();
            rows.push_back(std::move(r));
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * buffer.Capacity());
}
BENCHMARK(BM_ByteBuffer_ReadTable)->Unit(benchmark::kMicrosecond);
