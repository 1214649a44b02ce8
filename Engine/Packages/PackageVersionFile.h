#pragma once
/// The package version file "<package>.version": the newest version of a package, the one line a
/// client asks the server for before it fetches that version's manifest. Its text is the version
/// (1 to 64 of A-Z a-z 0-9 . _ -, as it becomes part of the manifest's file name) and a line feed.

#include <string>
#include <string_view>

namespace Corvel {

class PackageVersionFile
{
public:
    /// "<package>.version".
    [[nodiscard]] static std::string FileName(const std::string& packageName);
    /// The version in a version file's text; one final "\n" or "\r\n" is allowed. Anything else throws
    /// `FormatException` "Package version file is invalid: ...".
    [[nodiscard]] static std::string Parse(std::string_view text);
    /// The file's text for `version`; an invalid version throws `ArgumentException`.
    [[nodiscard]] static std::string ToText(const std::string& version);
};

} // namespace Corvel
