/*
 * Runs package initialisation as a coroutine, started on entry and again by the failure dialog. In
 * host play mode it first fetches the update data, writes the accepted server addresses into the
 * global settings and compares the resource version; only then is the package initialised, with
 * the settings already in place. RequestUpdateData keeps nothing in the stage and turns unusable
 * answers into nullopt, so the downloader stage can call it too. The attempt is tested after the
 * waits, before a result is acted on.
 */
#include "GameScripts/Main/ProcedureInitPackage.h"

#include <nlohmann/json.hpp>

#include "Engine/Console/Console.h"
#include "Engine/Packages/AssetPackage.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/Utility/UtilityHttp.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameModule.h"
#include "GameScripts/Main/LauncherResource.h"
#include "GameScripts/Main/LoadText.h"
#include "GameScripts/Main/ProcedureInitResources.h"
#include "GameScripts/Main/ProcedurePreload.h"
#include "GameScripts/Main/UILoadMgr.h"
#include "GameScripts/Main/ProcedureUpdateVersion.h"
#include "GameSettings/SettingsUtils.h"

CORVEL_TYPE(GameMain::ProcedureInitPackage, "GameMain.ProcedureInitPackage", GameMain::ProcedureBase)

namespace GameMain {

namespace {

constexpr const char* InitFailurePrefix = "资源初始化失败！点击确认重试 \n \n <color=#FF0000>原因";

// The host arrives without its port, and an IPv6 literal with its brackets. Names are compared
// exactly, so only the lower-case localhost matches.
bool IsLoopbackHost(std::string_view host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 in dotted decimal: four numbers of 0..255, the first 127.
    if (!host.starts_with("127."))
        return false;
    int parts = 0;
    std::size_t i = 0;
    while (i <= host.size()) {
        std::size_t end = host.find('.', i);
        if (end == std::string_view::npos)
            end = host.size();
        const std::string_view part = host.substr(i, end - i);
        // At most three digits also keeps value at 999 or less, far from an int overflow.
        if (part.empty() || part.size() > 3)
            return false;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return false;
        ++parts;
        i = end + 1;
    }
    // Short forms such as "127.1" have only two parts and are refused.
    return parts == 4;
}

} // namespace

bool ProcedureInitPackage::IsAllowedServerUrl(std::string_view url)
{
    // Only the text is folded to lower case, so the prefix must be given in lower case.
    auto startsWithNoCase = [](std::string_view text, std::string_view prefix) {
        if (text.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    // Spaces and control characters are refused anywhere in the address. Without the unsigned
    // cast, bytes from 0x80 up would be negative where char is signed, and be refused too.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    // The scheme alone is 8 characters long, so something must follow it.
    if (startsWithNoCase(url, "https://"))
        return url.size() > 8;
    if (!startsWithNoCase(url, "http://"))
        return false;
    std::string_view rest = url.substr(7);
    // The host part ends at the first slash, question mark or hash; with none of them, end is npos
    // and substr takes the rest.
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    // In "localhost@other" the real host is the part after the sign, so a user part is refused
    // rather than parsed.
    if (authority.find('@') != std::string_view::npos)
        return false;
    // Drop the port: after the closing bracket of an IPv6 literal, or after the last colon.
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(":"))
            return false;
        // For "[::1]:8080" close is 4, which leaves "[::1]" with the brackets that IsLoopbackHost
        // expects.
        authority = authority.substr(0, close + 1);
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        authority = authority.substr(0, colon);
    }
    return IsLoopbackHost(authority);
}

Corvel::Task<std::optional<ProcedureInitPackage::UpdateDataDocument>> ProcedureInitPackage::RequestUpdateData()
{
    const std::string url = QEL::SettingsUtils::GetUpdateDataUrl();
    if (url.empty())
        co_return std::nullopt;
    std::string text;
    try {
        Corvel::Task<std::string> request = QEL::Utility::Http::Get(url, 10.0f);
        text = co_await request;
    } catch (const Corvel::OperationCanceledException&) {
        // Cancellation is passed on to the caller instead of being reported as a failed request.
        throw;
    } catch (const std::exception& error) {
        Corvel::Console::LogWarning("Update data from '" + url + "' could not be fetched: " + error.what());
        co_return std::nullopt;
    }
    UpdateDataDocument document;
    try {
        document.Data = QEL::Utility::Json::ToObject<QEL::UpdateData>(text);
        if (document.Data != nullptr) {
            // The version is read from the raw JSON so that a missing or non-string field stays
            // nullopt instead of turning into an empty string.
            const nlohmann::json json = nlohmann::json::parse(text);
            if (json.is_object() && json.contains("CurrentVersion") && json["CurrentVersion"].is_string())
                document.CurrentVersion = json["CurrentVersion"].get<std::string>();
        }
    } catch (const std::exception& error) {
        Corvel::Console::LogWarning("Update data from '" + url + "' is not readable: " + error.what());
        co_return std::nullopt;
    }
    if (document.Data == nullptr)
        co_return std::nullopt;
    // An empty address is allowed and later leaves the setting as it is; a single refused one
    // rejects the whole document.
    for (const std::string* address :
         {&document.Data->HostServerURL, &document.Data->FallbackHostServerURL, &document.Data->HostLoginServerURL}) {
        if (!address->empty() && !IsAllowedServerUrl(*address)) {
            Corvel::Console::LogWarning("Update data from '" + url + "' names a server that is neither https nor loopback: '" +
                                        *address + "'.");
            co_return std::nullopt;
        }
    }
    co_return std::optional<UpdateDataDocument>(std::move(document));
}

Corvel::Task<> ProcedureInitPackage::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    InitPackage(CurrentAttempt()).Forget();
    return Corvel::Task<>::Completed();
}

void ProcedureInitPackage::Retry(Attempt attempt)
{
    // A tap of an older dialog, or a second tap of this one, starts nothing.
    if (!attempt.IsCurrent())
        return;
    const Attempt retry = BeginAttempt();
    if (UILoadMgr* screen = UILoadMgr::Instance())
        screen->HideTip();
    Status("重新初始化资源中...");
    InitPackage(retry).Forget();
}

Corvel::Task<> ProcedureInitPackage::InitPackage(Attempt attempt)
{
    const QEL::PackagePlayMode playMode = LauncherResource().PlayMode();
    if (playMode == QEL::PackagePlayMode::HostPlayMode) {
        Corvel::Task<std::optional<UpdateDataDocument>> request = RequestUpdateData();
        std::optional<UpdateDataDocument> document = co_await request;
        if (!attempt.IsCurrent())
            co_return;
        if (!document.has_value()) {
            QuitDialog(LoadText::Instance().Label_Load_NoUpdateData);
            co_return;
        }
        QEL::GlobalSettings& settings = QEL::SettingsUtils::GlobalSettings();
        if (!document->Data->HostServerURL.empty())
            settings.SetHostServerURL(document->Data->HostServerURL);
        if (!document->Data->FallbackHostServerURL.empty())
            settings.SetFallbackHostServerURL(document->Data->FallbackHostServerURL);
        if (!document->Data->HostLoginServerURL.empty())
            settings.HostLoginServerUrl = document->Data->HostLoginServerURL;
        // The versions are compared as text, so "1.0" and "1.0.0" differ, and a newer one is
        // refused like an older one.
        if (!document->CurrentVersion.has_value() || *document->CurrentVersion != settings.GetResourceVersion()) {
            QuitDialog(LoadText::Instance().Label_Load_Package);
            co_return;
        }
    }
    // Asked for before the wait, so that the pause and the initialisation can overlap.
    std::shared_ptr<Corvel::PackageInitOperation> operation = LauncherResource().InitPackage();
    auto wait = Wait(1.0);
    co_await wait;
    // A null operation skips this wait and ends in the failure dialog with a fixed text.
    if (operation != nullptr)
        co_await operation;
    if (!attempt.IsCurrent())
        co_return;
    if (operation != nullptr && operation->Status() == Corvel::OperationStatus::Succeed) {
        switch (playMode) {
        case QEL::PackagePlayMode::EditorSimulateMode:
            (void)ChangeStage<ProcedurePreload>(attempt);
            break;
        case QEL::PackagePlayMode::OfflinePlayMode:
            (void)ChangeStage<ProcedureInitResources>(attempt);
            break;
        case QEL::PackagePlayMode::HostPlayMode:
            (void)ChangeStage<ProcedureUpdateVersion>(attempt);
            break;
        default:
            // Web play: the launcher stays here.
            break;
        }
        co_return;
    }
    const std::string error = operation != nullptr ? operation->Error() : std::string("no package initialisation");
    Status("资源初始化失败");
    // The dialog may outlive the stage: its action tests the attempt before it touches the stage.
    Dialog(FailureText(InitFailurePrefix, error), [this, attempt] {
        if (attempt.IsCurrent())
            Retry(attempt);
    }, &ProcedureBase::Quit);
}

} // namespace GameMain
