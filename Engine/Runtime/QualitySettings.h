#pragma once
/// Quality levels: a named list of presets, one of them current, each with the rendering, shadow and
/// other values the renderer reads. The software renderer honours none of them; they are kept so that
/// game code and the debugger read and switch levels as on any platform.

#include <string>
#include <vector>

namespace Corvel {

/// The values of one quality level.
struct QualityLevel
{
    std::string Name;
    int PixelLightCount = 0;
    int MasterTextureLimit = 0;
    /// "Disable", "Enable" or "ForceEnable".
    std::string AnisotropicFiltering = "Disable";
    int AntiAliasing = 0;
    bool SoftParticles = false;
    bool SoftVegetation = false;
    bool RealtimeReflectionProbes = false;
    bool BillboardsFaceCameraPosition = false;
    /// "HardOnly", "All" or "Disable".
    std::string ShadowQuality = "Disable";
    /// "Low", "Medium", "High" or "VeryHigh".
    std::string ShadowResolution = "Low";
    float ShadowDistance = 15.0f;
    int ShadowCascades = 1;
    int VSyncCount = 0;
    float LodBias = 1.0f;
    int MaximumLodLevel = 0;
    int ParticleRaycastBudget = 4;
    /// "OneBone", "TwoBones" or "FourBones".
    std::string SkinWeights = "OneBone";
};

class QualitySettings
{
public:
    /// The level names, lowest first.
    [[nodiscard]] static std::vector<std::string> GetNames();
    [[nodiscard]] static int GetQualityLevel() noexcept;
    /// Switches to the level at `index` (ignored when out of range). `applyExpensiveChanges` also
    /// applies the changes that stall (such as anti-aliasing).
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    /// The current level's values.
    [[nodiscard]] static QualityLevel GetCurrent();
    /// Whether the latest switch applied the expensive changes.
    [[nodiscard]] static bool GetLastAppliedExpensiveChanges() noexcept;

    struct Internal
    {
        static void Reset();
    };
};

} // namespace Corvel
