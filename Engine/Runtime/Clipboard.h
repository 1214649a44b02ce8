#pragma once
/// The system clipboard. Without a platform (headless) it is a text kept in memory; a driver with a
/// window routes it to the platform's clipboard.

#include <functional>
#include <string>

namespace Corvel {

class Clipboard
{
public:
    [[nodiscard]] static std::string GetText();
    static void SetText(std::string text);

    struct Internal
    {
        /// Routes the clipboard to the platform (both null: back to memory).
        static void SetPlatform(std::function<std::string()> get, std::function<void(const std::string&)> set);
        static void Reset();
    };
};

} // namespace Corvel
