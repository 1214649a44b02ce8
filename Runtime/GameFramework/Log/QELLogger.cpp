/*
 * Turns a level and a message into one rich-text line and sends it to the console. Log applies the
 * output and filter settings first, then has GetFormatString build the line from the per-level
 * table in FormatOf, and last picks the console channel. No mutable state is shared between calls.
 */
#include "GameFramework/Log/QELLogger.h"

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"

namespace QEL {
namespace {

constexpr std::string_view kTag = "<color=#FF8000><b>[QEL] \xE2\x96\xBA </b></color>";

// The two halves put around a message. They view string literals, so they stay valid after
// FormatOf returns.
struct LineFormat
{
    std::string_view Head; // level tag and the opening of the message colour
    std::string_view Tail;
};

// Returns false and leaves `out` untouched for a value that is not an enumerator.
bool FormatOf(QELLogger::LogLevel level, LineFormat& out)
{
    switch (level) {
    case QELLogger::LogLevel::INFO:
        out = {"<color=gray><b>[INFO] \xE2\x96\xBA </b></color> - <color=gray>", "</color>"};
        return true;
    case QELLogger::LogLevel::Successd:
        // Success shares the [INFO] tag and differs from INFO only in the colour of the message.
        out = {"<color=gray><b>[INFO] \xE2\x96\xBA </b></color> - <color=#00FF18>", "</color>"};
        return true;
    case QELLogger::LogLevel::ASSERT:
        out = {"<color=#FF00BD><b>[ASSERT] \xE2\x96\xBA </b></color> - <color=green>", "</color>"};
        return true;
    case QELLogger::LogLevel::WARNING:
        out = {"<color=#FF9400><b>[WARNING] \xE2\x96\xBA </b></color> - <color=yellow>", "</color>"};
        return true;
    case QELLogger::LogLevel::ERROR:
        out = {"<color=#FF0000><b>[ERROR] \xE2\x96\xBA </b></color> - <color=#FF0000>", "</color>"};
        return true;
    case QELLogger::LogLevel::EXCEPTION:
        out = {"<color=#FF0000><b>[EXCEPTION] \xE2\x96\xBA </b></color> - <color=#FF0000>", "</color>"};
        return true;
    }
    return false;
}

} // namespace

std::string QELLogger::GetFormatString(LogLevel logLevel, std::string_view logString)
{
    // Each line is built in its own buffer: log calls may come from several threads.
    LineFormat format;
    if (!FormatOf(logLevel, format))
        return {};
    std::string line;
    // Reserving the exact total lets the four appends run without reallocating.
    line.reserve(kTag.size() + format.Head.size() + logString.size() + format.Tail.size());
    // Head leaves its last colour tag open and Tail closes it, so the message must stand between
    // them.
    line.append(kTag).append(format.Head).append(logString).append(format.Tail);
    return line;
}

void QELLogger::Log(LogLevel type, std::string_view logString)
{
    // Levels compare by number: a filter of WARNING (3) would pass ERROR (4) and drop ASSERT (2).
    if (s_OutputType == OutputType::NONE || static_cast<int>(type) < static_cast<int>(s_FilterLevel))
        return;
    std::string line = GetFormatString(type, logString);
    switch (type) {
    case LogLevel::INFO:
    case LogLevel::Successd:
        Corvel::Console::Log(line);
        break;
    case LogLevel::ASSERT:
        break;
    case LogLevel::WARNING:
        Corvel::Console::LogWarning(line);
        break;
    case LogLevel::ERROR:
        Corvel::Console::LogError(line);
        break;
    case LogLevel::EXCEPTION:
        Corvel::Console::LogError(line);
        // The line is already on the error channel, so it stays visible even if a caller swallows
        // the exception, whose text is the whole formatted line, markup included.
        throw Corvel::Exception(std::move(line));
    }
}

} // namespace QEL
