#pragma once
/// The last launcher stage: registers the metadata files, loads the hot-update code modules from text
/// assets of the package (each checked against the signed manifest's SHA-256 on the exact bytes it is
/// loaded from), then calls the game logic's entry ("GameApp" / "Entrance" by default) once, with one
/// argument: the list of loaded modules in the order their loads completed. It stays current after the
/// hand-over.
///
/// A module that fails its check or its load fails closed: its file is removed from the cache, the
/// retry-or-quit dialog shows, and the entry is not called; retry loads the failed modules again. A
/// missing main module, entry class or entry method is logged as an error and the screen stays. Once
/// the entry was called, entering the stage again does nothing.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Modules/CodeModule.h"
#include "Engine/Packages/PackageHandles.h"
#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureLoadAssembly : public ProcedureBase
{
public:
    ProcedureLoadAssembly() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return true; }

    /// True in offline and host play modes.
    [[nodiscard]] static bool NeedLoadDll();
    /// The loaded hot-update modules, in the order their loads completed.
    [[nodiscard]] const std::vector<const Corvel::CodeModule*>& HotfixAssemblys() const noexcept { return m_HotfixAssemblys; }
    /// Whether the hand-over was attempted.
    [[nodiscard]] bool EntryMethodInvoked() const noexcept { return m_EntryMethodInvoke; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

private:
    void LoadAssemblies(const Attempt& attempt);
    void LoadMetadataForAOTAssembly(const Attempt& attempt);
    void LoadAssetSuccess(Corvel::AssetHandle& handle);
    void LoadMetadataAssetSuccess(Corvel::AssetHandle& handle);
    const Corvel::CodeModule* GetMainLogicAssembly();
    void AllAssemblyLoadComplete();
    void ShowLoadFailure();

    /// Each module is located by its list entry itself (always).
    [[maybe_unused]] bool m_enableAddressable = true;
    int m_LoadAssetCount = 0;
    int m_LoadMetadataAssetCount = 0;
    int m_FailureAssetCount = 0;
    int m_FailureMetadataAssetCount = 0;
    bool m_EntryMethodInvoke = false;
    bool m_LoadAssemblyComplete = false;
    bool m_LoadMetadataAssemblyComplete = false;
    bool m_LoadAssemblyWait = false;
    bool m_LoadMetadataAssemblyWait = false;
    const Corvel::CodeModule* m_MainLogicAssembly = nullptr;
    std::vector<const Corvel::CodeModule*> m_HotfixAssemblys;
    ProcedureOwner* m_procedureOwner = nullptr;
    /// Why the last module load failed, for the dialog.
    std::string m_LastFailure;
    /// The attempt whose loads the callbacks count; answers of an older one are dropped.
    Attempt m_LoadAttempt;
};

} // namespace GameMain
