#pragma once
/// A value tween: over `GetDuration()` seconds it calls a setter with a value moving from `from` to
/// `to` along an easing curve. The setter is what ties it to a property, so any object's property can
/// be tweened without this layer knowing the object. Created stopped: call `Play` (see `TweenBase`).
///
///     auto t = Tween::To<Vector3>(panel, {0, 0, 0}, {1, 1, 1}, 0.3f,
///                                 [panel](const Vector3& v) { panel->transform()->SetLocalScale(v); });
///     t->SetEase(Ease::OutQuad);
///     t->Play();
///
/// Value types: float, `Vector2`, `Vector3`, `Vector4` (colours as r, g, b, a) and any type for which
/// `a + (b - a) * t` works; other types specialise `TweenValue`.

#include <functional>
#include <memory>

#include "Engine/Core/Exception.h"
#include "Engine/Math/Vector.h"
#include "Engine/Tween/Ease.h"
#include "Engine/Tween/TweenBase.h"

namespace Corvel {

/// Interpolation of a tweened value type.
template <class T>
struct TweenValue
{
    static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
};

template <>
struct TweenValue<Vector4>
{
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t)
    {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
};

class Tween final : public TweenBase
{
public:
    /// Receives the eased progress, 0 at the start of a loop and 1 at its end.
    using Apply = std::function<void(float progress)>;

    /// A tween of `duration` seconds (finite, 0 or more, else `ArgumentException`) calling `apply`;
    /// `target` as for `SetTarget`. Throws `ArgumentNullException` for a null `apply`.
    [[nodiscard]] static std::shared_ptr<Tween> Create(float duration, Apply apply,
                                                       EngineObject* target = nullptr);

    /// A tween setting `setter(value)` with the value from `from` to `to`.
    template <class T>
    [[nodiscard]] static std::shared_ptr<Tween> To(EngineObject* target, T from, T to, float duration,
                                                   std::function<void(const T&)> setter)
    {
        if (!setter)
            throw ArgumentNullException("setter");
        return Create(
            duration,
            [from = std::move(from), to = std::move(to), setter = std::move(setter)](float p) {
                setter(TweenValue<T>::Lerp(from, to, p));
            },
            target);
    }

    [[nodiscard]] float GetDuration() const override { return m_Duration; }
    [[nodiscard]] Ease GetEase() const noexcept { return m_Ease; }
    void SetEase(Ease ease) noexcept { m_Ease = ease; }

private:
    Tween(float duration, Apply apply) : m_Apply(std::move(apply)), m_Duration(duration) {}

    void Render(double time) override;
    void Rewind() override;
    void OnKilled() override { m_Apply = nullptr; }
    void Set(float progress);

    Apply m_Apply;
    float m_Duration;
    Ease m_Ease = Ease::Linear;
};

} // namespace Corvel
