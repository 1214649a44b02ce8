/*
 * Maps event ids to heap-allocated entries, through a flat array for ids near zero and a hash
 * table for the rest. Adding a listener goes through FindOrAdd, which creates a missing entry,
 * while removal and dispatch use Find and create none. Growing either table moves only pointers,
 * so an entry stays valid while its dispatch runs.
 */
#include "GameFramework/GameEvent/EventDispatcher.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace QEL {

constinit EventDispatcher::Table EventDispatcher::s_eventTable{};

namespace {

[[nodiscard]] std::uint32_t SparseHash(int eventType) noexcept
{
    // The product wraps as unsigned; the shift then folds high bits into the low ones, which are
    // all that the mask keeps.
    std::uint32_t h = static_cast<std::uint32_t>(eventType) * 0x9E3779B9u;
    return h ^ (h >> 15);
}

} // namespace

EventDelegateData* EventDispatcher::FindSparse(int eventType) noexcept
{
    const Table& table = s_eventTable;
    if (table.Sparse == nullptr)
        return nullptr;
    // Slots are not emptied one by one, so a null Data proves that the key is absent from its
    // probe run.
    for (std::uint32_t i = SparseHash(eventType) & table.SparseMask;; i = (i + 1) & table.SparseMask) {
        const SparseSlot& slot = table.Sparse[i];
        if (slot.Data == nullptr)
            return nullptr;
        if (slot.Key == eventType)
            return slot.Data;
    }
}

EventDelegateData& EventDispatcher::FindOrAdd(int eventType)
{
    if (EventDelegateData* data = Find(eventType))
        return *data;
    Table& table = s_eventTable;
    // Owned here until the end, so the entry is freed if growing a table throws.
    auto entry = std::make_unique<EventDelegateData>(eventType);
    // Id -64 gives 0 and -1 gives 63, while -65 wraps to 4294967295 and so goes to the hash.
    const std::uint32_t index = DenseIndex(eventType);
    if (index < DenseLimit) {
        if (index >= table.DenseLength) {
            // Id 300 has index 364, so the array grows to 512. The new slots start as null, which
            // Find reports as no entry.
            const std::uint32_t length = std::max<std::uint32_t>(256, std::bit_ceil(index + 1));
            auto* dense = new EventDelegateData*[length]();
            std::copy_n(table.Dense, table.DenseLength, dense);
            delete[] table.Dense;
            table.Dense = dense;
            table.DenseLength = length;
        }
        table.Dense[index] = entry.get();
    } else {
        // At most half full, so that every probe ends at an empty slot soon.
        if ((table.SparseCount + 1) * 2 > table.SparseMask + 1 || table.Sparse == nullptr) {
            // With 16 slots, the ninth entry gives 18 > 16 and doubles the table to 32.
            const std::uint32_t slots = table.Sparse == nullptr ? 16 : (table.SparseMask + 1) * 2;
            auto* sparse = new SparseSlot[slots]();
            for (std::uint32_t i = 0; table.Sparse != nullptr && i <= table.SparseMask; ++i) {
                const SparseSlot& old = table.Sparse[i];
                if (old.Data == nullptr)
                    continue;
                // The home slot depends on the mask, so each entry is placed anew; keys are
                // distinct and need no comparison.
                std::uint32_t j = SparseHash(old.Key) & (slots - 1);
                while (sparse[j].Data != nullptr)
                    j = (j + 1) & (slots - 1);
                sparse[j] = old;
            }
            delete[] table.Sparse;
            table.Sparse = sparse;
            table.SparseMask = slots - 1;
        }
        std::uint32_t i = SparseHash(eventType) & table.SparseMask;
        while (table.Sparse[i].Data != nullptr)
            i = (i + 1) & table.SparseMask;
        table.Sparse[i] = SparseSlot{eventType, entry.get()};
        ++table.SparseCount;
    }
    ++table.EntryCount;
    return *entry.release();
}

bool EventDispatcher::AddEventListener(int eventType, const AnyDelegate& handler)
{
    return FindOrAdd(eventType).AddHandler(handler);
}

void EventDispatcher::RemoveEventListener(int eventType, const AnyDelegate& handler)
{
    if (EventDelegateData* data = Find(eventType))
        data->RmvHandler(handler);
}

void EventDispatcher::Internal::Reset()
{
    Table& table = s_eventTable;
    for (std::uint32_t i = 0; i < table.DenseLength; ++i)
        delete table.Dense[i];
    for (std::uint32_t i = 0; table.Sparse != nullptr && i <= table.SparseMask; ++i)
        delete table.Sparse[i].Data;
    delete[] table.Dense;
    delete[] table.Sparse;
    // Clears the freed pointers, so lookups miss and the next addition allocates afresh.
    table = Table{};
}

std::size_t EventDispatcher::Internal::EntryCount()
{
    return s_eventTable.EntryCount;
}

} // namespace QEL
