#pragma once
/// Materials: a shader, the values its passes read (`ShaderProperties`) and the keywords switched on.
/// Copying a material makes an independent copy of all three.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/LoadedObjects.h"
#include "Engine/Core/Type.h"
#include "Engine/Render/ShaderProperties.h"

namespace Corvel {

class Shader;

class Material : public Object, public ShaderProperties
{
public:
    /// A material without a shader: it holds values and keywords, but cannot draw until it gets one.
    Material() = default;
    /// A material of `shader`, named after it; throws `ArgumentNullException` for null.
    explicit Material(std::shared_ptr<Shader> shader);

    [[nodiscard]] const std::string& GetName() const noexcept { return m_Name; }
    void SetName(std::string name)
    {
        m_Loaded.SetName(name);
        m_Name = std::move(name);
    }
    /// Null only for a material made without one.
    [[nodiscard]] const std::shared_ptr<Shader>& GetShader() const noexcept { return m_Shader; }
    /// Changes the shader (values and keywords stay); throws `ArgumentNullException` for null.
    void SetShader(std::shared_ptr<Shader> shader);
    /// The shader's pass count (0 without a shader).
    [[nodiscard]] int GetPassCount() const noexcept;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    [[nodiscard]] bool IsKeywordEnabled(std::string_view keyword) const noexcept;
    /// The keywords switched on, in the order they were first enabled.
    [[nodiscard]] const std::vector<std::string>& GetShaderKeywords() const noexcept { return m_Keywords; }

private:
    std::string m_Name;
    std::shared_ptr<Shader> m_Shader;
    std::vector<std::string> m_Keywords;
    LoadedObjectHandle m_Loaded{ObjectKind::Material, "Material", {}, static_cast<std::int64_t>(sizeof(Material))};
};

} // namespace Corvel
