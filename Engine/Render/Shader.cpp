/*
 * Holds the process-wide shader registry, the global keywords and the table of property ids, and
 * checks shaders as they are built. The registry is created on first use with the built-in blur
 * shader already in it, so lookups need no setup call. Property ids sit in a separate table under
 * a mutex and outlast a reset, while the registry has no lock and must not be changed from several
 * threads at once.
 */
#include "Engine/Render/Shader.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

#include "Engine/Core/Exception.h"
#include "Engine/Render/GaussianBlurShader.h"

CORVEL_TYPE(Corvel::Shader, "Corvel.Shader")

namespace Corvel {

namespace {

struct Registry
{
    // The transparent comparator lets Find search by string_view without building a string.
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> Shaders;
    std::vector<std::string> GlobalKeywords;

    Registry() { AddBuiltIns(); }
    void AddBuiltIns()
    {
        auto blur = internal::CreateGaussianBlurShader();
        // std::move is only a cast here, so the name is read before the assignment empties the
        // pointer.
        Shaders[blur->GetName()] = std::move(blur);
    }
};

Registry& R()
{
    static Registry registry;
    return registry;
}

/// Property ids live for the process (framework classes keep them in statics), so `Reset` keeps them.
struct PropertyIds
{
    std::mutex Mutex;
    std::unordered_map<std::string, int> Ids;
};

PropertyIds& Ids()
{
    static PropertyIds ids;
    return ids;
}

} // namespace

Shader::Shader(std::string name, std::vector<ShaderPass> passes) : m_Name(std::move(name)), m_Passes(std::move(passes))
{
    m_Loaded.SetName(m_Name);
    // Graphics::Blit relies on these checks: it runs pass 0 without asking for the count and calls
    // kernels without testing them. Messages use m_Name because the parameter has been moved from.
    if (m_Name.empty())
        throw ArgumentException("A shader needs a name.", "name");
    if (m_Passes.empty())
        throw ArgumentException("Shader \"" + m_Name + "\" needs at least one pass.", "passes");
    for (const auto& pass : m_Passes)
        if (!pass.Kernel)
            throw ArgumentException("Pass \"" + pass.Name + "\" of shader \"" + m_Name + "\" has no kernel.", "passes");
}

std::shared_ptr<Shader> Shader::Find(std::string_view name)
{
    auto& shaders = R().Shaders;
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second;
}

int Shader::PropertyToID(std::string_view name)
{
    auto& ids = Ids();
    std::lock_guard lock(ids.Mutex);
    // The candidate id is computed before insertion, so the first name gets 1, the second 2, and 0
    // is never given out. A known name keeps its id, and ids stay unique because no entry is
    // removed.
    auto [it, added] = ids.Ids.try_emplace(std::string(name), static_cast<int>(ids.Ids.size()) + 1);
    return it->second;
}

void Shader::EnableKeyword(std::string_view keyword)
{
    auto& keywords = R().GlobalKeywords;
    if (std::find(keywords.begin(), keywords.end(), keyword) == keywords.end())
        keywords.emplace_back(keyword);
}

void Shader::DisableKeyword(std::string_view keyword)
{
    auto& keywords = R().GlobalKeywords;
    std::erase(keywords, keyword);
}

bool Shader::IsKeywordEnabled(std::string_view keyword)
{
    const auto& keywords = R().GlobalKeywords;
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

const ShaderPass& Shader::GetPass(int pass) const
{
    if (pass < 0 || pass >= GetPassCount())
        throw ArgumentOutOfRangeException("pass", "Shader \"" + m_Name + "\" has " + std::to_string(GetPassCount()) +
                                                      " passes; there is no pass " + std::to_string(pass) + ".");
    return m_Passes[static_cast<std::size_t>(pass)];
}

int Shader::FindPass(std::string_view name) const noexcept
{
    for (std::size_t i = 0; i < m_Passes.size(); ++i)
        if (m_Passes[i].Name == name)
            return static_cast<int>(i);
    // Graphics::Blit takes -1 as every pass, so a caller must test this result before passing it
    // on.
    return -1;
}

void Shader::Internal::Register(std::shared_ptr<Shader> shader)
{
    if (!shader)
        throw ArgumentNullException("shader");
    // A shader of the same name is replaced; materials holding the old one keep it alive and go on
    // drawing with it.
    R().Shaders[shader->GetName()] = std::move(shader);
}

void Shader::Internal::Reset()
{
    auto& registry = R();
    registry.Shaders.clear();
    registry.GlobalKeywords.clear();
    // The built-ins must be added again, because the registry's constructor runs only once.
    registry.AddBuiltIns();
}

} // namespace Corvel
