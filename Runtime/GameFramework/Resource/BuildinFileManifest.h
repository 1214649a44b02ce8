#pragma once
/// `BuildinFileManifest`: the data asset "BuildinFileManifest" among the built-in resources, written by
/// qel-pack: the file names of the bundle files that ship in the streaming-assets folder.
/// `StreamingAssetsDefine`: where the package folders lie inside the streaming-assets folder.

#include <string>
#include <vector>

#include "Engine/Core/Type.h"

namespace QEL {

class BuildinFileManifest : public ::Corvel::Object
{
public:
    std::vector<std::string> BuildinFiles;
};

struct StreamingAssetsDefine
{
    /// The folder of the packages inside the streaming-assets folder: <streaming>/Packages/<package>/.
    static constexpr const char* RootFolderName = "Packages";
};

} // namespace QEL
