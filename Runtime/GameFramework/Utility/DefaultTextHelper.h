#pragma once
/// The text helper the root module installs by default ("QEL.DefaultTextHelper"): formats into one
/// reusable builder per thread, so a call allocates only its result.

#include <memory>
#include <span>
#include <string>

#include "Engine/Core/Type.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

class DefaultTextHelper : public Corvel::Object, public Utility::Text::ITextHelper
{
public:
    /// Initial capacity in characters of each thread's builder.
    static constexpr int StringBuilderCapacity = 1024;

    /// A null format throws `GameFrameworkException` "Format is invalid."; format errors of the
    /// composite formatter propagate unchanged.
    [[nodiscard]] std::string Format(Utility::FormatText format, std::span<const Utility::FormatArg> args) override;

private:
    static void CheckCachedStringBuilder();

    /// This thread's builder; null until the thread first formats. Never shrunk or released.
    static thread_local std::unique_ptr<std::string> s_CachedStringBuilder;
    /// True while this thread's builder is being filled (a nested call gets a builder of its own).
    static thread_local bool s_BuilderInUse;
};

} // namespace QEL
