/*
 * Converts between a package version and the text of its version file, applying the same name
 * check in both directions so that written text can be read back.
 */
#include "Engine/Packages/PackageVersionFile.h"

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageManifest.h"

namespace Corvel {

std::string PackageVersionFile::FileName(const std::string& packageName) { return packageName + ".version"; }

std::string PackageVersionFile::Parse(std::string_view text)
{
    // Tested before the lone "\n", which would also match and leave a "\r" behind. "1.2\r\n" gives
    // "1.2".
    if (text.ends_with("\r\n"))
        text.remove_suffix(2);
    else if (text.ends_with('\n'))
        text.remove_suffix(1);
    // Checked apart from the name rule so that an empty file gets its own message.
    if (text.empty())
        throw FormatException("Package version file is invalid: it is empty.");
    if (!PackageManifest::IsValidName(text))
        throw FormatException("Package version file is invalid: a version is 1 to 64 of A-Z a-z 0-9 . _ - on one line.");
    return std::string(text);
}

std::string PackageVersionFile::ToText(const std::string& version)
{
    if (!PackageManifest::IsValidName(version))
        throw ArgumentException("A package version is 1 to 64 of A-Z a-z 0-9 . _ -, not '" + version + "'.", "version");
    return version + "\n";
}

} // namespace Corvel
