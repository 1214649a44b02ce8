#pragma once
/// Shaders: named programs of one or more passes. Here a pass is a CPU kernel that draws a source
/// texture into a destination reading the material's values (`Graphics::Blit`). Shaders are found by
/// name among the engine's built-in ones ("UI/UIGaussianBlurLayer") and those registered at run time.
/// The registry and the global keywords are the main thread's; `PropertyToID` may be called anywhere.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/LoadedObjects.h"
#include "Engine/Core/Type.h"

namespace Corvel {

class Material;
class RenderTexture;
class Texture;

/// Draws `source` into every pixel of `destination` (which may differ in size) with `material`'s values.
using ShaderPassKernel = std::function<void(const Texture& source, RenderTexture& destination, const Material& material)>;

struct ShaderPass
{
    std::string Name;
    ShaderPassKernel Kernel;
};

class Shader : public Object
{
public:
    /// Throws `ArgumentException` for an empty name, no pass, or a pass without a kernel.
    Shader(std::string name, std::vector<ShaderPass> passes);

    /// The shader of that name, or null.
    [[nodiscard]] static std::shared_ptr<Shader> Find(std::string_view name);
    /// The id of a shader property name: the same for the same name for the whole process, never 0.
    [[nodiscard]] static int PropertyToID(std::string_view name);

    /// Global keywords, seen by every pass (`IsKeywordEnabled`).
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    [[nodiscard]] static bool IsKeywordEnabled(std::string_view keyword);

    [[nodiscard]] const std::string& GetName() const noexcept { return m_Name; }
    [[nodiscard]] int GetPassCount() const noexcept { return static_cast<int>(m_Passes.size()); }
    /// Throws `ArgumentOutOfRangeException` for a pass number outside 0..count − 1.
    [[nodiscard]] const ShaderPass& GetPass(int pass) const;
    /// The number of the pass of that name, or −1.
    [[nodiscard]] int FindPass(std::string_view name) const noexcept;

    struct Internal
    {
        /// Makes a shader findable by its name, replacing one of the same name.
        static void Register(std::shared_ptr<Shader> shader);
        /// Back to the built-in shaders only, and no global keyword.
        static void Reset();
    };

private:
    std::string m_Name;
    std::vector<ShaderPass> m_Passes;
    LoadedObjectHandle m_Loaded{ObjectKind::Shader, "Shader", {}, static_cast<std::int64_t>(sizeof(Shader))};
};

} // namespace Corvel
