#pragma once
/// The live loader texts that every launcher stage reads at the moment it shows a text, so that a
/// replacement reaches every later dialog and status line.

#include <optional>
#include <string>

#include "GameScripts/Main/TextMode.h"

namespace GameMain {

class LoadText : public TextMode
{
public:
    /// The single instance, created with the defaults on first use.
    [[nodiscard]] static LoadText& Instance();

    /// Replaces texts from a JSON text asset: an object whose keys are field names of `TextMode`.
    /// Every field but `Label_Load_NoUpdateData` and `Label_ApplyProtocol` is copied; a field the
    /// document leaves out gets its default. A null asset (nullopt) or a document of `null` changes
    /// nothing. A damaged document (not JSON, not an object, a value that is not a string) is logged
    /// on the error channel and changes nothing. The game code passes a text asset it loaded, e.g.
    /// `InitConfigData(Corvel::Resources::LoadText("Config/LoadText"))`.
    void InitConfigData(const std::optional<std::string>& asset);

    struct Internal
    {
        /// Back to the defaults (tests).
        static void Reset();
    };
};

} // namespace GameMain
