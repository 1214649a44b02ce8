#pragma once
/// Object <-> JSON text through the installed JSON helper. Every failure of the helper is rethrown as
/// `GameFrameworkException` with the cause attached.

#include <memory>
#include <string>

#include "Engine/Core/Type.h"

namespace QEL::Utility {

class Json
{
public:
    /// Converts registered classes (their registered fields) to and from JSON text.
    class IJsonHelper
    {
    public:
        virtual ~IJsonHelper() = default;
        /// The object's JSON text.
        [[nodiscard]] virtual std::string ToJson(const ::Corvel::Object& obj) = 0;
        /// A new object of `objectType` read from the text; null for an empty text.
        [[nodiscard]] virtual std::unique_ptr<::Corvel::Object> ToObject(const ::Corvel::Type& objectType,
                                                                       const std::string& json) = 0;
        /// A new T read from the text; null for an empty text.
        template <class T>
        [[nodiscard]] std::unique_ptr<T> ToObject(const std::string& json)
        {
            return CastTo<T>(ToObject(*::Corvel::TypeOf<T>(), json));
        }
    };

    /// Installs the helper; null uninstalls.
    static void SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper);
    [[nodiscard]] static const std::shared_ptr<IJsonHelper>& GetJsonHelper() noexcept;

    [[nodiscard]] static std::string ToJson(const ::Corvel::Object& obj);
    /// Null when the text holds no object (an empty text).
    template <class T>
    [[nodiscard]] static std::unique_ptr<T> ToObject(const std::string& json)
    {
        return CastTo<T>(ToObject(::Corvel::TypeOf<T>(), json));
    }
    /// A null type throws "Object type is invalid.".
    [[nodiscard]] static std::unique_ptr<::Corvel::Object> ToObject(const ::Corvel::Type* objectType,
                                                                  const std::string& json);

private:
    template <class T>
    static std::unique_ptr<T> CastTo(std::unique_ptr<::Corvel::Object> object)
    {
        if (!object)
            return nullptr;
        T* typed = dynamic_cast<T*>(object.get());
        if (!typed)
            ThrowWrongType(*object);
        object.release();
        return std::unique_ptr<T>(typed);
    }
    [[noreturn]] static void ThrowWrongType(const ::Corvel::Object& object);
};

} // namespace QEL::Utility
