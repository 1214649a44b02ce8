#pragma once
/// Versions of the framework, of the hot-update code runtime and of the game (through the installed
/// version helper).

#include <cstdint>
#include <memory>
#include <string>

namespace QEL {

class Version
{
public:
    class IVersionHelper
    {
    public:
        virtual ~IVersionHelper() = default;
        /// The game's version text.
        [[nodiscard]] virtual std::string GameVersion() const = 0;
        /// The game's internal version number.
        [[nodiscard]] virtual std::int32_t InternalGameVersion() const = 0;
    };

    static constexpr const char* GameFrameworkVersionString = "2023.04.31";
    static constexpr const char* PatchrunVersionString = "3.4.0";

    [[nodiscard]] static std::string GameFrameworkVersion() { return GameFrameworkVersionString; }
    /// Version of the hot-update code runtime.
    [[nodiscard]] static std::string PatchrunVersion() { return PatchrunVersionString; }
    /// The helper's game version, or "" without a helper.
    [[nodiscard]] static std::string GameVersion();
    /// The helper's internal game version, or 0 without a helper.
    [[nodiscard]] static std::int32_t InternalGameVersion();

    /// Installs the helper; null uninstalls.
    static void SetVersionHelper(std::shared_ptr<IVersionHelper> versionHelper);
    [[nodiscard]] static const std::shared_ptr<IVersionHelper>& GetVersionHelper() noexcept;
};

} // namespace QEL
