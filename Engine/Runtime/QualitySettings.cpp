/*
 * Keeps six built-in quality presets and the index of the current one in a single record guarded
 * by a mutex. The presets are built once with the record and rebuilt only by Reset; switching
 * levels changes the index, not the presets. Readers receive copies, so what they hold does not
 * follow a later switch.
 */
#include "Engine/Runtime/QualitySettings.h"

#include <mutex>

namespace Corvel {
namespace {

// Derives each preset from its rank, 0 to 5, through chains of thresholds. Rank 3, for example, is
// "High" with 2 pixel lights, anti-aliasing 2, shadow distance 40 and LOD bias 1.0.
// MaximumLodLevel is not assigned, so it keeps its default of 0 in all presets.
std::vector<QualityLevel> MakeLevels()
{
    std::vector<QualityLevel> levels(6);
    // Needs one name per element of levels, since the loop indexes both with i.
    const char* names[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        QualityLevel& level = levels[i];
        const int rank = static_cast<int>(i);
        level.Name = names[i];
        level.PixelLightCount = rank < 2 ? rank : rank == 2 ? 1 : rank == 3 ? 2 : rank == 4 ? 3 : 4;
        level.MasterTextureLimit = rank == 0 ? 1 : 0;
        level.AnisotropicFiltering = rank < 2 ? "Disable" : rank < 4 ? "Enable" : "ForceEnable";
        level.AntiAliasing = rank < 3 ? 0 : rank == 3 ? 2 : rank == 4 ? 4 : 8;
        level.SoftParticles = rank >= 3;
        level.SoftVegetation = rank >= 4;
        level.RealtimeReflectionProbes = rank >= 3;
        level.BillboardsFaceCameraPosition = rank >= 3;
        level.ShadowQuality = rank < 2 ? "Disable" : rank == 2 ? "HardOnly" : "All";
        level.ShadowResolution = rank < 3 ? "Low" : rank == 3 ? "Medium" : rank == 4 ? "High" : "VeryHigh";
        level.ShadowDistance = rank < 2 ? 15.0f : rank == 2 ? 20.0f : rank == 3 ? 40.0f : rank == 4 ? 70.0f : 150.0f;
        level.ShadowCascades = rank < 3 ? 1 : rank == 3 ? 2 : 4;
        level.VSyncCount = rank < 2 ? 0 : 1;
        // The two lowest ranks use the formula: rank 0 gives 0.3 and rank 1 gives 0.4.
        level.LodBias = rank < 2 ? 0.3f + 0.1f * static_cast<float>(rank) : rank == 2 ? 0.7f : rank == 3 ? 1.0f : rank == 4 ? 1.5f : 2.0f;
        level.ParticleRaycastBudget = rank < 2 ? 4 : rank == 2 ? 64 : rank == 3 ? 256 : rank == 4 ? 1024 : 4096;
        level.SkinWeights = rank < 2 ? "OneBone" : rank < 4 ? "TwoBones" : "FourBones";
    }
    return levels;
}

struct State
{
    std::vector<QualityLevel> Levels = MakeLevels();
    // Index into Levels, initially "High"; it must stay within the list because GetCurrent indexes
    // without a check.
    int Current = 3;
    bool LastExpensive = true;
};

std::mutex g_Mutex;

State& S()
{
    static State state;
    return state;
}

} // namespace

std::vector<std::string> QualitySettings::GetNames()
{
    std::lock_guard lock(g_Mutex);
    std::vector<std::string> names;
    for (const QualityLevel& level : S().Levels)
        names.push_back(level.Name);
    return names;
}

int QualitySettings::GetQualityLevel() noexcept
{
    std::lock_guard lock(g_Mutex);
    return S().Current;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    std::lock_guard lock(g_Mutex);
    // A rejected index leaves both Current and LastExpensive as they were, so the flag still
    // describes the last accepted switch.
    if (index < 0 || index >= static_cast<int>(S().Levels.size()))
        return;
    S().Current = index;
    S().LastExpensive = applyExpensiveChanges;
}

QualityLevel QualitySettings::GetCurrent()
{
    std::lock_guard lock(g_Mutex);
    return S().Levels[static_cast<std::size_t>(S().Current)];
}

bool QualitySettings::GetLastAppliedExpensiveChanges() noexcept
{
    std::lock_guard lock(g_Mutex);
    return S().LastExpensive;
}

void QualitySettings::Internal::Reset()
{
    std::lock_guard lock(g_Mutex);
    S() = State();
}

} // namespace Corvel
