#include "GameFramework/Resource/StreamingAssetsHelper.h"

#include "Engine/Packages/BuildinFileList.h"
#include "Engine/Resources/Resources.h"

namespace QEL {

void StreamingAssetsHelper::Init()
{
    if (_isInit)
        return;
    _isInit = true; // before the load: a missing or broken list is not looked for again
    const auto data = ::Corvel::Resources::LoadData(::Corvel::BuildinFileList::AssetName);
    if (!data)
        return;
    for (std::string& name : ::Corvel::BuildinFileList::FromDocument(*data))
        _cacheData.insert(std::move(name));
}

bool StreamingAssetsHelper::FileExists(const std::string&, const std::string& fileName)
{
    if (!_isInit)
        Init();
    return _cacheData.contains(fileName);
}

void StreamingAssetsHelper::Internal::Reset()
{
    _isInit = false;
    _cacheData.clear();
}

} // namespace QEL
