#pragma once
/// The list of bundle files that ship with the application: the built-in data asset
/// "BuildinFileManifest", written by the packing tool into the built-in resources as
///
///     { "class": "QEL.BuildinFileManifest", "fields": { "BuildinFiles": ["a.bundle", "b.bundle"] } }
///
/// Names are plain file names (as in the manifest), unique, compared exactly (case-sensitive).

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Corvel {

class BuildinFileList
{
public:
    /// Name of the data asset among the built-in resources.
    static constexpr const char* AssetName = "BuildinFileManifest";
    /// Registered class of the data asset.
    static constexpr const char* ClassName = "QEL.BuildinFileManifest";

    /// The file names of the asset's text, in list order. Anything but the form above, a name that is
    /// not a plain file name or a repeated name throws `FormatException` "Built-in file list is
    /// invalid: ...".
    [[nodiscard]] static std::vector<std::string> Parse(std::string_view text);
    /// The same for the asset already parsed as JSON (as `Resources::LoadData` gives it).
    [[nodiscard]] static std::vector<std::string> FromDocument(const nlohmann::json& document);
    /// The asset's text for `fileNames`; a name that `Parse` would refuse throws `ArgumentException`.
    [[nodiscard]] static std::string ToJson(const std::vector<std::string>& fileNames);
};

} // namespace Corvel
