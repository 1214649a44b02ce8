/*
 * Builds a timeline by giving each added tween a start time, then plays it by seeking every item
 * to the sequence's time minus that start. Adding fixes the layout before the first play;
 * rendering walks the items forwards and rewinding walks them backwards. Item calls can re-enter
 * the sequence, so both walks compare the epoch and the killed state after each item and stop if
 * either changed.
 */
#include "Engine/Tween/Sequence.h"

#include <algorithm>

#include "Engine/Core/Exception.h"

namespace Corvel {

std::shared_ptr<Sequence> Sequence::Create(EngineObject* target)
{
    std::shared_ptr<Sequence> sequence(new Sequence());
    sequence->SetTarget(target);
    return sequence;
}

void Sequence::Append(std::shared_ptr<TweenBase> item)
{
    Add(std::move(item), m_Duration);
}

void Sequence::Join(std::shared_ptr<TweenBase> item)
{
    Add(std::move(item), m_LastStart);
}

void Sequence::Add(std::shared_ptr<TweenBase> item, double start)
{
    if (!item)
        throw ArgumentNullException("item");
    if (WasStarted() || IsKilled() || IsNested())
        throw InvalidOperationException(
            "A sequence takes tweens only before it first plays; create a new sequence instead.");
    if (item->IsKilled())
        throw InvalidOperationException("Can't add a killed tween to a sequence.");
    if (item->IsNested())
        throw InvalidOperationException("The tween is already in a sequence.");
    if (item.get() == this)
        throw InvalidOperationException("A sequence can't contain itself.");
    if (auto* inner = dynamic_cast<Sequence*>(item.get())) {
        // This sequence is not nested, so the only possible cycle is `item` already holding it.
        std::vector<Sequence*> open{inner};
        while (!open.empty()) {
            Sequence* s = open.back();
            open.pop_back();
            for (const Item& i : s->m_Items) {
                if (i.Tween.get() == this)
                    throw InvalidOperationException("A sequence can't contain itself.");
                if (auto* sub = dynamic_cast<Sequence*>(i.Tween.get()))
                    open.push_back(sub);
            }
        }
    }
    if (item->GetLoops() < 0)
        throw ArgumentException("A tween with endless loops can't be part of a sequence.");
    // Every check has passed by now, so a throw above leaves both the item and this sequence
    // unchanged.
    item->m_Playing = false;
    item->ResetTimeline();
    item->m_Nested = true;
    // Read before the item is moved from below. Appending 2 s, joining 3 s, then appending 1 s
    // gives starts 0, 0, 3 and durations 2, 3, 4.
    const double end = start + item->GetTotalDuration();
    m_Items.push_back({std::move(item), start});
    m_LastStart = start;
    m_Duration = std::max(m_Duration, end);
}

void Sequence::Render(double time)
{
    const std::uint64_t epoch = Epoch();
    const bool end = time >= m_Duration;
    // By index: a callback may kill this sequence, which clears the list.
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        // The copy keeps the item alive if a callback clears the list during the seek.
        const std::shared_ptr<TweenBase> item = m_Items[i].Tween;
        if (item->IsKilled() || item->IsComplete())
            continue;
        if (item->TargetLost()) {
            item->Kill();
            continue;
        }
        const double local = time - m_Items[i].Start;
        if (!end && local < 0.0)
            continue;
        item->Seek(local, end);
        if (epoch != Epoch() || IsKilled() || TargetLost())
            return;
    }
}

void Sequence::Rewind()
{
    // Backwards, so when two items drive the same value, the earlier one's start state is written
    // last and stands.
    for (std::size_t i = m_Items.size(); i-- > 0;) {
        const std::shared_ptr<TweenBase> item = m_Items[i].Tween;
        if (item->IsKilled())
            continue;
        const std::uint64_t epoch = Epoch();
        item->ResetTimeline();
        if (epoch != Epoch() || IsKilled())
            return;
    }
}

void Sequence::OnKilled()
{
    // Emptied before any item is killed, so code re-entered from those kills, or a render loop
    // still running, finds no items left.
    std::vector<Item> items;
    items.swap(m_Items);
    for (const Item& i : items)
        i.Tween->Kill();
}

} // namespace Corvel
