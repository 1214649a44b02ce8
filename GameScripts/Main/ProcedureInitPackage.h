#pragma once
/// Package initialisation. In host play mode the update-data document comes first: it may point the
/// three server addresses elsewhere (https, or loopback http, only) and refuses an out-of-date resource
/// version. Then the package is initialised for the play mode and the next stage follows from it.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "GameScripts/Main/ProcedureBase.h"
#include "GameSettings/UpdateData.h"

namespace GameMain {

class ProcedureInitPackage : public ProcedureBase
{
public:
    ProcedureInitPackage() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return m_UseNativeDialog; }

    /// A fetched update-data document. `CurrentVersion` is nullopt when the document has none (which
    /// matches no resource version, not even an empty one).
    struct UpdateDataDocument
    {
        std::unique_ptr<QEL::UpdateData> Data;
        std::optional<std::string> CurrentVersion;
    };
    /// The update-data document, or nullopt: no address, a time-out, a failed request, an answer that
    /// is not such a document, or one naming a server address that is neither https nor loopback http.
    static Corvel::Task<std::optional<UpdateDataDocument>> RequestUpdateData();
    /// Whether a server address from the update data may be used: "https://...", or "http://" to a
    /// loopback host (127.0.0.0/8, localhost, [::1]).
    [[nodiscard]] static bool IsAllowedServerUrl(std::string_view url);

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;

private:
    Corvel::Task<> InitPackage(Attempt attempt);
    void Retry(Attempt attempt);

    bool m_UseNativeDialog = false;
};

} // namespace GameMain
