/*
 * Formats text into a per-thread string that keeps its capacity between calls, and returns a copy
 * of it. A flag beside the string marks it as busy, so a Format call made while arguments are
 * being converted takes a local string instead.
 */
#include "GameFramework/Utility/DefaultTextHelper.h"

#include "GameFramework/DataStruct/GameFrameworkError.h"

CORVEL_INTERFACE(QEL::Utility::Text::ITextHelper, "QEL.Utility.Text.ITextHelper")
CORVEL_TYPE(QEL::DefaultTextHelper, "QEL.DefaultTextHelper", Corvel::Object, QEL::Utility::Text::ITextHelper)

namespace QEL {

thread_local std::unique_ptr<std::string> DefaultTextHelper::s_CachedStringBuilder;
thread_local bool DefaultTextHelper::s_BuilderInUse = false;

void DefaultTextHelper::CheckCachedStringBuilder()
{
    if (!s_CachedStringBuilder) {
        s_CachedStringBuilder = std::make_unique<std::string>();
        s_CachedStringBuilder->reserve(StringBuilderCapacity);
    }
}

std::string DefaultTextHelper::Format(Utility::FormatText format, std::span<const Utility::FormatArg> args)
{
    if (format.IsNull())
        internal::ThrowGameFrameworkException("Format is invalid.");
    if (s_BuilderInUse) {
        // Called from inside an argument's text conversion: the outer call owns the builder.
        std::string nested;
        Utility::Text::AppendFormat(nested, format.View(), args);
        return nested;
    }
    CheckCachedStringBuilder();
    // The destructor lowers the flag even when AppendFormat throws; otherwise each later call on
    // this thread would take the nested path.
    struct InUse
    {
        InUse() { s_BuilderInUse = true; }
        ~InUse() { s_BuilderInUse = false; }
    } inUse;
    std::string& builder = *s_CachedStringBuilder;
    builder.clear();
    Utility::Text::AppendFormat(builder, format.View(), args);
    // Returns a copy, since the builder must survive for the next call.
    return builder;
}

} // namespace QEL
