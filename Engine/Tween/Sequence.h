#pragma once
/// A timeline of tweens (and sequences) played as one: `Append` places a tween after everything added
/// so far, `Join` starts it together with the one added last. Each item's own delay and loops are part
/// of its span on the timeline; the sequence's delay (`SetDelay`) comes before all of them and is what
/// `Restart(false)` skips. Restarting or looping puts back, last item first, the start state of every
/// item that had set something. Items' completion callbacks run each time the sequence plays them to
/// their end; the sequence's own runs after them.
///
/// Items belong to the sequence: they stop playing on their own and their controls throw (see
/// `TweenBase`); `Kill` on an item drops it from the timeline, killing the sequence kills its items.
///
/// A sequence takes items only until it first plays: `Append` and `Join` throw afterwards, also once
/// it has completed. To play other items, or the same ones again in a new arrangement, callers make a
/// new sequence; a completed one can only be `Restart`ed as it is.

#include <memory>
#include <vector>

#include "Engine/Tween/TweenBase.h"

namespace Corvel {

class Sequence final : public TweenBase
{
public:
    /// An empty sequence, stopped; `target` as for `SetTarget`.
    [[nodiscard]] static std::shared_ptr<Sequence> Create(EngineObject* target = nullptr);

    /// Adds `item` at the end of the timeline. Throws `ArgumentNullException` for null;
    /// `InvalidOperationException` once this sequence has played, is nested or killed, or when `item`
    /// is killed, already nested, or contains this sequence; `ArgumentException` for endless loops.
    /// A playing item stops and starts over inside the sequence.
    void Append(std::shared_ptr<TweenBase> item);
    /// Adds `item` starting with the item added last (at the start when empty); throws as `Append`.
    void Join(std::shared_ptr<TweenBase> item);

    [[nodiscard]] float GetDuration() const override { return static_cast<float>(m_Duration); }
    [[nodiscard]] std::size_t GetCount() const noexcept { return m_Items.size(); }

private:
    Sequence() = default;

    void Add(std::shared_ptr<TweenBase> item, double start);
    void Render(double time) override;
    void Rewind() override;
    void OnKilled() override;

    struct Item
    {
        std::shared_ptr<TweenBase> Tween;
        double Start = 0.0;
    };
    std::vector<Item> m_Items;
    double m_LastStart = 0.0;
    double m_Duration = 0.0;
};

} // namespace Corvel
