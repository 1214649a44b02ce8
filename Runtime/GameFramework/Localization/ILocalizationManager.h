#pragma once
/// The localization manager's interface: the current language and, per configured language, a table
/// from integer text keys to strings, filled from binary string tables.

#include <memory>
#include <string>

#include "Config/IO/ByteBuffer.h"
#include "GameFramework/Localization/ILocalizationHelper.h"
#include "GameFramework/Localization/Language.h"

namespace QEL {

class IResourceManager;

class ILocalizationManager
{
public:
    virtual ~ILocalizationManager() = default;

    [[nodiscard]] virtual QEL::Language Language() const = 0;
    /// `Unspecified` throws "Language is invalid."; any other value is kept, table or not.
    virtual void Language(QEL::Language language) = 0;
    /// The helper's device language; without a helper throws "You must set localization helper first.".
    [[nodiscard]] virtual QEL::Language SystemLanguage() const = 0;
    /// The number of language tables (not of strings).
    [[nodiscard]] virtual int DictionaryCount() const = 0;
    /// Keeps the reference (null accepted).
    virtual void SetResourceManager(std::shared_ptr<IResourceManager> resourceManager) = 0;
    /// Null throws "Localization helper is invalid.".
    virtual void SetLocalizationHelper(std::shared_ptr<ILocalizationHelper> localizationHelper) = 0;
    /// Adds the records of a string table to the tables; an entry already present is never replaced
    /// (a repeated key throws, the records read before it stay).
    virtual void Parse(Config::IO::ByteBuffer& buffer) = 0;
    /// The string of `key` in the current language.
    [[nodiscard]] virtual std::string GetString(int key) const = 0;
    /// The string of `key` in `language`; a missing language or key throws `Corvel::Exception`.
    [[nodiscard]] virtual std::string GetString(int key, QEL::Language language) const = 0;
    /// Drops every language table for good.
    virtual void RemoveAllRawStrings() = 0;
};

} // namespace QEL
