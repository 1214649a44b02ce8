/*
 * Holds the one live set of loader texts and replaces it from a JSON document in two passes. The
 * first parses and checks everything into a separate record; the second copies that record over
 * the live texts, and runs only if the first found no error.
 */
#include "GameScripts/Main/LoadText.h"

#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Engine/Console/Console.h"

namespace GameMain {

namespace {

/// Kept by the instance whatever a document says.
bool IsKept(std::string TextMode::*member)
{
    return member == &TextMode::Label_Load_NoUpdateData || member == &TextMode::Label_ApplyProtocol;
}

} // namespace

LoadText& LoadText::Instance()
{
    static LoadText instance;
    return instance;
}

void LoadText::InitConfigData(const std::optional<std::string>& asset)
{
    if (!asset.has_value())
        return;
    // The whole document is read into a fresh record first, so a damaged one replaces nothing.
    TextMode parsed;
    try {
        const nlohmann::json document = nlohmann::json::parse(*asset);
        if (document.is_null())
            return;
        if (!document.is_object())
            throw std::runtime_error("the document is not a JSON object");
        for (const TextMode::Field& field : TextMode::Fields) {
            const auto it = document.find(field.Name);
            // The fresh record keeps its default here, so the second pass resets the live text
            // instead of leaving an earlier replacement.
            if (it == document.end())
                continue;
            // Kept fields get no exemption: a number under one of their names rejects the whole
            // document.
            if (!it->is_string())
                throw std::runtime_error(std::string("'") + field.Name + "' is not a text");
            parsed.*field.Member = it->get<std::string>();
        }
    } catch (const std::exception& e) {
        Corvel::Console::LogError(std::string("Loader texts not replaced: ") + e.what());
        return;
    }
    for (const TextMode::Field& field : TextMode::Fields) {
        if (!IsKept(field.Member))
            this->*field.Member = std::move(parsed.*field.Member);
    }
}

void LoadText::Internal::Reset()
{
    // Assigns through the base type, which replaces every text, the kept ones included.
    static_cast<TextMode&>(Instance()) = TextMode();
}

} // namespace GameMain
