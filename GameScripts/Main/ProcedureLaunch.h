#pragma once
/// The first launcher stage: applies the stored language and sound settings, then goes on to the
/// splash on its first update.

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureLaunch : public ProcedureBase
{
public:
    ProcedureLaunch() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return true; }

    /// The stored "Setting.Language" (a language name) as the localization's language. Only
    /// ChineseSimplified, ChineseTraditional, English and Korean are used; any other language becomes
    /// English, which is stored and saved at once. Nothing happens in editor simulation while the root
    /// module's editor language is Unspecified.
    static void InitLanguageSettings();
    /// Copies the eight stored sound settings into the audio module; each "...Muted" bool is the
    /// category's enable switch (missing: on).
    static void InitSoundSettings();

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
};

} // namespace GameMain
