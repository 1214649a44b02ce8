/*
 * Loads the hot-update code modules and the metadata assets by asynchronous requests, then calls
 * the game's entry method. LoadAssemblies resets the state and sends the requests, the callbacks
 * count them down and record modules and failures, and OnUpdate waits until both complete flags
 * are set. It then either shows a retry dialog or hands over through AllAssemblyLoadComplete. When
 * no modules are requested, those already loaded are searched instead. Once the hand-over has
 * begun, m_EntryMethodInvoke keeps it from running twice.
 */
#include "GameScripts/Main/ProcedureLoadAssembly.h"

#include <algorithm>
#include <exception>

#include "Engine/Console/Console.h"
#include "Engine/Packages/AssetPackage.h"
#include "Engine/Packages/PackageSystem.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"
#include "GameScripts/Main/LauncherResource.h"
#include "GameScripts/Main/UILoadMgr.h"
#include "GameSettings/SettingsUtils.h"

CORVEL_TYPE(GameMain::ProcedureLoadAssembly, "GameMain.ProcedureLoadAssembly", GameMain::ProcedureBase)

namespace GameMain {

namespace {

constexpr const char* LoadFailurePrefix = "加载代码模块失败！点击确认重试 \n \n <color=#FF0000>原因";

/// "GameLogic.dll" -> "GameLogic".
std::string ModuleNameOf(const std::string& location)
{
    constexpr std::string_view suffix = ".dll";
    // The size test leaves a bare ".dll" whole, so the name is not cut down to nothing.
    if (location.size() > suffix.size() && location.ends_with(suffix))
        return location.substr(0, location.size() - suffix.size());
    return location;
}

} // namespace

bool ProcedureLoadAssembly::NeedLoadDll()
{
    const QEL::PackagePlayMode mode = LauncherResource().PlayMode();
    return mode == QEL::PackagePlayMode::OfflinePlayMode || mode == QEL::PackagePlayMode::HostPlayMode;
}

Corvel::Task<> ProcedureLoadAssembly::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    m_procedureOwner = &procedureOwner;
    if (m_EntryMethodInvoke) {
        // The game logic has taken over: a second entry would call it again.
        Corvel::Console::LogWarning("ProcedureLoadAssembly entered again after the hand-over; nothing is loaded.");
        return Corvel::Task<>::Completed();
    }
    LoadAssemblies(CurrentAttempt());
    return Corvel::Task<>::Completed();
}

void ProcedureLoadAssembly::LoadAssemblies(const Attempt& attempt)
{
    const QEL::PatchrunCustomGlobalSettings& settings = QEL::SettingsUtils::PatchrunCustomGlobalSettings();
    // OnUpdate tests this copy before it shows the failure dialog; ShowLoadFailure empties it, so
    // that one failed load gives one dialog.
    m_LoadAttempt = attempt;
    // Answers to an earlier attempt release their handle and leave the counters alone, so the
    // counting can start again from zero.
    m_LoadAssemblyComplete = false;
    m_LoadAssemblyWait = false;
    m_LoadAssetCount = 0;
    m_FailureAssetCount = 0;
    m_LastFailure.clear();
    m_MainLogicAssembly = nullptr;
    m_HotfixAssemblys.clear();

    if (!settings.GetEnable()) {
        m_LoadMetadataAssemblyComplete = true;
    } else if (!m_LoadMetadataAssemblyComplete || !m_LoadMetadataAssemblyWait) {
        // A retry comes here only if the metadata requests had not all been answered; metadata
        // that is already complete is not requested again.
        m_LoadMetadataAssemblyComplete = false;
        LoadMetadataForAOTAssembly(attempt);
    }

    if (NeedLoadDll() && settings.GetEnable()) {
        // The settings may change under a callback that runs inside the request: take a copy.
        const std::vector<std::string> assemblies = settings.HotUpdateAssemblies;
        for (const std::string& location : assemblies) {
            // A callback may run inside the request and start another attempt; the rest of the
            // list is then no longer wanted.
            if (!attempt.IsCurrent())
                return;
            // Counted before the request, because the callback may run inside it and counts down.
            ++m_LoadAssetCount;
            const Attempt owner = attempt;
            LauncherResource().LoadAssetAsync(location, Corvel::AssetHandle::CompletedCallback([this, owner](Corvel::AssetHandle& handle) {
                if (!owner.IsCurrent()) {
                    handle.Release();
                    return;
                }
                LoadAssetSuccess(handle);
            }));
        }
        // Set only after the last request. With two modules answered inside their requests the
        // count goes 1, 0, 1, 0, and without this flag the first 0 would already report
        // completion.
        m_LoadAssemblyWait = true;
    } else {
        m_MainLogicAssembly = GetMainLogicAssembly();
    }
    // Covers both the case without requests and the one where the answers all came during the
    // loop; otherwise the last callback sets the flag.
    if (m_LoadAssetCount == 0)
        m_LoadAssemblyComplete = true;
}

// Keeps its own counters and flags, so code modules and metadata can finish in either order.
void ProcedureLoadAssembly::LoadMetadataForAOTAssembly(const Attempt& attempt)
{
    const std::vector<std::string> metadata = QEL::SettingsUtils::PatchrunCustomGlobalSettings().AOTMetaAssemblies;
    m_LoadMetadataAssemblyWait = false;
    m_LoadMetadataAssetCount = 0;
    m_FailureMetadataAssetCount = 0;
    // An empty list is complete at once; both flags are set so that a later retry skips this step.
    if (metadata.empty()) {
        m_LoadMetadataAssemblyWait = true;
        m_LoadMetadataAssemblyComplete = true;
        return;
    }
    for (const std::string& location : metadata) {
        if (!attempt.IsCurrent())
            return;
        ++m_LoadMetadataAssetCount;
        const Attempt owner = attempt;
        LauncherResource().LoadAssetAsync(location, Corvel::AssetHandle::CompletedCallback([this, owner](Corvel::AssetHandle& handle) {
            if (!owner.IsCurrent()) {
                handle.Release();
                return;
            }
            LoadMetadataAssetSuccess(handle);
        }));
    }
    m_LoadMetadataAssemblyWait = true;
    if (m_LoadMetadataAssetCount == 0)
        m_LoadMetadataAssemblyComplete = true;
}

void ProcedureLoadAssembly::LoadAssetSuccess(Corvel::AssetHandle& handle)
{
    // Counted down first, whatever the result, so that a failed request cannot hold up completion.
    --m_LoadAssetCount;
    const std::string location = handle.GetAssetInfo().Address;
    if (handle.Status() == Corvel::OperationStatus::Failed) {
        // A module that could not be read (a file that failed its check among them) fails closed too.
        ++m_FailureAssetCount;
        m_LastFailure = handle.LastError();
        Corvel::Console::LogError("Code module '" + location + "' could not be loaded: " + m_LastFailure);
        if (auto package = Corvel::PackageSystem::GetPackage(LauncherResource().packageName))
            (void)package->RemoveCachedBundleFile(location);
    } else if (auto text = handle.GetAssetObject<Corvel::TextAsset>()) {
        const std::string name = ModuleNameOf(location);
        try {
            // A module found by name is reused, so a retry after a partial failure does not load
            // the good ones again.
            const Corvel::CodeModule* module = Corvel::CodeModule::Find(name);
            if (module == nullptr) {
                // The bytes are checked against the signed manifest's SHA-256 right before loading, and
                // again on the sealed copy that is mapped.
                const std::string& packageName = LauncherResource().packageName;
                std::shared_ptr<Corvel::AssetPackage> package = Corvel::PackageSystem::GetPackage(packageName);
                const std::optional<std::string> hash = package ? package->GetRawAssetFileHash(location) : std::nullopt;
                if (!hash.has_value())
                    throw Corvel::CodeModuleException("Code module '" + location +
                                                      "' is not a raw plain file of the signed manifest: it is not loaded.");
                module = &Corvel::CodeModule::LoadFromBytes(name, text->GetBytes(), *hash);
            }
            if (location == QEL::SettingsUtils::PatchrunCustomGlobalSettings().LogicMainDllName)
                m_MainLogicAssembly = module;
            // Two list entries may lead to the same module; the entry method gets it once.
            if (std::find(m_HotfixAssemblys.begin(), m_HotfixAssemblys.end(), module) == m_HotfixAssemblys.end())
                m_HotfixAssemblys.push_back(module);
        } catch (const std::exception& error) {
            ++m_FailureAssetCount;
            m_LastFailure = error.what();
            Corvel::Console::LogException(std::current_exception());
            // A file that fails its check must not be used again: drop it from the cache.
            if (auto package = Corvel::PackageSystem::GetPackage(LauncherResource().packageName))
                (void)package->RemoveCachedBundleFile(location);
        }
    }
    m_LoadAssemblyComplete = m_LoadAssemblyWait && m_LoadAssetCount == 0;
    handle.Release();
}

void ProcedureLoadAssembly::LoadMetadataAssetSuccess(Corvel::AssetHandle& handle)
{
    --m_LoadMetadataAssetCount;
    if (auto text = handle.GetAssetObject<Corvel::TextAsset>()) {
        try {
            Corvel::CodeModule::RegisterMetadata(text->GetBytes());
        } catch (const std::exception&) {
            // A metadata failure does not stop the hand-over: OnUpdate tests only
            // m_FailureAssetCount.
            ++m_FailureMetadataAssetCount;
            Corvel::Console::LogException(std::current_exception());
        }
    }
    m_LoadMetadataAssemblyComplete = m_LoadMetadataAssemblyWait && m_LoadMetadataAssetCount == 0;
}

// Searches the loaded modules and returns null when the main one is not among them. It also fills
// m_HotfixAssemblys, so it relies on LoadAssemblies having cleared that list just before.
const Corvel::CodeModule* ProcedureLoadAssembly::GetMainLogicAssembly()
{
    const QEL::PatchrunCustomGlobalSettings& settings = QEL::SettingsUtils::PatchrunCustomGlobalSettings();
    const Corvel::CodeModule* main = nullptr;
    for (const Corvel::CodeModule* module : Corvel::CodeModule::All()) {
        const std::string file = module->Name() + ".dll";
        if (std::find(settings.HotUpdateAssemblies.begin(), settings.HotUpdateAssemblies.end(), file) !=
            settings.HotUpdateAssemblies.end())
            m_HotfixAssemblys.push_back(module);
        if (file == settings.LogicMainDllName)
            main = module;
        // Stops early only when the main module and as many modules as the settings list have been
        // found.
        if (main != nullptr && m_HotfixAssemblys.size() == settings.HotUpdateAssemblies.size())
            break;
    }
    return main;
}

void ProcedureLoadAssembly::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds)
{
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (!m_LoadAssemblyComplete || !m_LoadMetadataAssemblyComplete || m_EntryMethodInvoke)
        return;
    // Looked at only once the answers are all in, so the dialog does not open while requests still
    // run.
    if (m_FailureAssetCount > 0) {
        if (m_LoadAttempt.IsCurrent())
            ShowLoadFailure();
        return;
    }
    AllAssemblyLoadComplete();
}

void ProcedureLoadAssembly::ShowLoadFailure()
{
    // Fail closed: the game logic is not entered with a module missing. Retry loads again.
    const Attempt failed = m_LoadAttempt;
    // Replaced by an empty attempt so that the test in OnUpdate keeps later updates from opening
    // the dialog again; the action tests the copy taken above.
    m_LoadAttempt = Attempt();
    Dialog(FailureText(LoadFailurePrefix, m_LastFailure), [this, failed] {
        if (!failed.IsCurrent())
            return;
        const Attempt retry = BeginAttempt();
        if (UILoadMgr* screen = UILoadMgr::Instance())
            screen->HideTip();
        LoadAssemblies(retry);
    }, &ProcedureBase::Quit);
}

void ProcedureLoadAssembly::AllAssemblyLoadComplete()
{
    // Set before the checks, so that the call or the logged error below happens once; OnUpdate
    // stops at this flag afterwards.
    m_EntryMethodInvoke = true;
    const QEL::PatchrunCustomGlobalSettings& settings = QEL::SettingsUtils::PatchrunCustomGlobalSettings();
    if (m_MainLogicAssembly == nullptr) {
        Corvel::Console::LogError("The main game-logic module '" + settings.LogicMainDllName + "' is not loaded: the game is not entered.");
        return;
    }
    // Class and method are looked up by the names in the settings; a missing one is logged and
    // ends the hand-over.
    const Corvel::Type* type = m_MainLogicAssembly->GetType(settings.LogicMainDllMainType);
    if (type == nullptr) {
        Corvel::Console::LogError("The module '" + m_MainLogicAssembly->Name() + "' has no class '" +
                                  settings.LogicMainDllMainType + "': the game is not entered.");
        return;
    }
    const Corvel::StaticMethodInfo* method = type->FindStaticMethod(settings.LogicMainDllEntrance);
    if (method == nullptr) {
        Corvel::Console::LogError("The class '" + settings.LogicMainDllMainType + "' has no public static method '" +
                                  settings.LogicMainDllEntrance + "': the game is not entered.");
        return;
    }
    // The entry method gets one argument: a copy of the list of hot-update modules, wrapped in
    // std::any.
    const std::any args[] = {std::any(m_HotfixAssemblys)};
    (void)method->Invoke(std::span<const std::any>(args));
}

} // namespace GameMain
