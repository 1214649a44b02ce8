#pragma once
/// The class registry. Every framework class that is created by name, looked up by interface, pooled or
/// set from scene data registers itself with one macro line in its .cpp:
///
///     CORVEL_TYPE(QEL::FsmManager, "QEL.FsmManager", QEL::GameFrameworkModule, QEL::IFsmManager)
///     CORVEL_INTERFACE(QEL::IFsmManager, "QEL.IFsmManager")
///     CORVEL_TYPE_FIELDS(QEL::RootModule, "QEL.RootModule", QEL::GameFrameworkModuleBase)
///     {
///         fields.Add("m_FrameRate", &QEL::RootModule::m_FrameRate);
///     }
///
/// Full names are dotted ("Namespace.Class"), independent of the C++ namespaces. A class with private
/// fields adds `CORVEL_REFLECT(Class)` to its body so that its field list can reach them. Types
/// registered by a code module are unregistered when the module unloads.
///
/// A class may also carry public static methods, found by name (`FindStaticMethod`) and invoked with a
/// list of arguments; code modules register theirs through `Corvel::ModuleRegistrar`.

#include <any>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

namespace Corvel {

class Object;
class Type;

enum class TypeKind
{
    Class,
    Interface,
};

/// Reads and writes one named field of an object from and to JSON (scene files, data assets).
struct FieldCodec
{
    std::string Name;
    std::function<void(Object&, const nlohmann::json&)> Read;
    std::function<nlohmann::json(const Object&)> Write;
};

/// A public static method of a class: invoked with its argument list, it returns its result (empty for
/// none).
struct StaticMethodInfo
{
    std::string Name;
    std::function<std::any(std::span<const std::any>)> Invoke;
};

class Type
{
public:
    /// The registered class of this dotted full name, or null.
    [[nodiscard]] static const Type* Find(std::string_view fullName);
    /// The node of a C++ class; unregistered classes get a node named after the C++ name.
    [[nodiscard]] static const Type* Get(const std::type_info& info);
    /// The runtime class of an object (its most derived class).
    [[nodiscard]] static const Type* Of(const Object& object);
    /// Every registered class, in registration order.
    [[nodiscard]] static std::vector<const Type*> All();

    [[nodiscard]] const std::string& FullName() const noexcept { return m_FullName; }
    [[nodiscard]] const std::string& Namespace() const noexcept { return m_Namespace; }
    [[nodiscard]] const std::string& Name() const noexcept { return m_Name; }
    [[nodiscard]] const std::type_info& CppType() const noexcept { return *m_CppType; }
    [[nodiscard]] bool IsRegistered() const noexcept { return m_Registered; }
    [[nodiscard]] bool IsInterface() const noexcept { return m_Kind == TypeKind::Interface; }
    [[nodiscard]] bool IsClass() const noexcept { return m_Kind == TypeKind::Class; }
    [[nodiscard]] bool IsAbstract() const noexcept { return m_Abstract || IsInterface(); }

    /// The direct base classes and interfaces, as registered.
    [[nodiscard]] const std::vector<const Type*>& DirectBases() const noexcept { return m_Bases; }
    /// The first direct base that is a class, or null.
    [[nodiscard]] const Type* BaseType() const noexcept;
    /// Every interface this class implements, directly or through its bases, without repeats.
    [[nodiscard]] std::vector<const Type*> GetInterfaces() const;
    /// True when `other` derives from or implements this type, or is this type.
    [[nodiscard]] bool IsAssignableFrom(const Type* other) const noexcept;
    /// True when this type strictly derives from or implements `other`.
    [[nodiscard]] bool IsSubclassOf(const Type* other) const noexcept;
    template <class T>
    [[nodiscard]] bool Is() const;

    /// True when the class has a public parameterless constructor and is not abstract.
    [[nodiscard]] bool CanCreateInstance() const noexcept { return static_cast<bool>(m_Factory); }
    /// A new instance; throws `NotSupportedException` when the class cannot be created.
    [[nodiscard]] std::unique_ptr<Object> CreateInstance() const;

    /// The codec of a named field, searched in this class and then its bases; null when absent.
    [[nodiscard]] const FieldCodec* FindField(std::string_view name) const;
    /// The fields this class itself declares.
    [[nodiscard]] const std::vector<FieldCodec>& Fields() const noexcept { return m_Fields; }
    /// Sets a named field from JSON; throws `ArgumentException` naming the field when it is unknown.
    void SetField(Object& target, std::string_view name, const nlohmann::json& value) const;

    /// The public static method of this name that this class itself declares; null when absent.
    [[nodiscard]] const StaticMethodInfo* FindStaticMethod(std::string_view name) const;
    /// Adds a public static method to a registered class; throws `ArgumentException` when the class is
    /// not registered, the name is empty or already taken, or the callable is empty. The returned
    /// record stays valid for the process's lifetime.
    static const StaticMethodInfo& AddStaticMethod(const Type* type, StaticMethodInfo method);

    [[nodiscard]] std::string ToString() const { return m_FullName; }

    // Registration (used through the macros below).
    struct Registration
    {
        std::string FullName;
        TypeKind Kind = TypeKind::Class;
        bool Abstract = false;
        const std::type_info* CppType = nullptr;
        std::vector<const Type*> Bases;
        std::function<std::unique_ptr<Object>()> Factory;
        std::vector<FieldCodec> Fields;
    };
    /// Registers a class; returns its node. A full name already taken by another C++ class is refused
    /// (the node stays unregistered and the refusal is listed by `RegistrationErrors`).
    static const Type* Register(Registration registration);
    /// Removes a class from the name lookup (a code module unloading). Its node stays valid; its
    /// factory, fields and static methods are dropped.
    static void Unregister(const Type* type);
    [[nodiscard]] static std::vector<std::string> RegistrationErrors();

    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

private:
    friend struct TypeRegistryAccess;
    Type() = default;

    std::string m_FullName;
    std::string m_Namespace;
    std::string m_Name;
    const std::type_info* m_CppType = nullptr;
    TypeKind m_Kind = TypeKind::Class;
    bool m_Abstract = false;
    bool m_Registered = false;
    std::vector<const Type*> m_Bases;
    std::function<std::unique_ptr<Object>()> m_Factory;
    std::vector<FieldCodec> m_Fields;
    std::deque<StaticMethodInfo> m_StaticMethods; // a deque: records keep their address as it grows
};

/// The node of a C++ class.
template <class T>
[[nodiscard]] inline const Type* TypeOf()
{
    return Type::Get(typeid(T));
}

template <class T>
bool Type::Is() const
{
    return TypeOf<T>()->IsAssignableFrom(this);
}

namespace internal {

[[noreturn]] void ThrowFieldRange(const nlohmann::json& value, const char* kind);

/// Reads one field value; arithmetic fields are checked against their range first.
template <class F>
void ReadField(const nlohmann::json& j, F& out)
{
    if constexpr (std::is_same_v<F, bool>) {
        j.get_to(out);
    } else if constexpr (std::is_integral_v<F>) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<F>::max()))
                ThrowFieldRange(j, "integer");
            out = static_cast<F>(v);
        } else if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<F>) {
                if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<F>::max()))
                    ThrowFieldRange(j, "integer");
            } else {
                if (v < static_cast<std::int64_t>(std::numeric_limits<F>::min()) ||
                    v > static_cast<std::int64_t>(std::numeric_limits<F>::max()))
                    ThrowFieldRange(j, "integer");
            }
            out = static_cast<F>(v);
        } else {
            ThrowFieldRange(j, "integer");
        }
    } else if constexpr (std::is_floating_point_v<F>) {
        if (!j.is_number())
            ThrowFieldRange(j, "number");
        const double v = j.get<double>();
        if (std::isfinite(v) && (v > static_cast<double>(std::numeric_limits<F>::max()) ||
                                 v < -static_cast<double>(std::numeric_limits<F>::max())))
            ThrowFieldRange(j, "number");
        out = static_cast<F>(v);
    } else if constexpr (std::is_enum_v<F>) {
        std::underlying_type_t<F> raw{};
        ReadField(j, raw);
        out = static_cast<F>(raw);
    } else {
        j.get_to(out);
    }
}

} // namespace internal

/// Collects the field codecs of a class.
template <class T>
class FieldBuilder
{
public:
    explicit FieldBuilder(std::vector<FieldCodec>& out) : m_Out(out) {}

    /// A field read and written with nlohmann-json's conversions of its type. Numbers are range-checked:
    /// a value its field cannot hold is an error, never a silent wrap or an undefined conversion.
    template <class F>
    FieldBuilder& Add(std::string name, F T::*member)
    {
        m_Out.push_back(FieldCodec{
            std::move(name),
            [member](Object& o, const nlohmann::json& j) { internal::ReadField(j, dynamic_cast<T&>(o).*member); },
            [member](const Object& o) { return nlohmann::json(dynamic_cast<const T&>(o).*member); }});
        return *this;
    }

    /// A field with its own reader and writer.
    FieldBuilder& Add(std::string name, std::function<void(T&, const nlohmann::json&)> read,
                      std::function<nlohmann::json(const T&)> write)
    {
        m_Out.push_back(FieldCodec{
            std::move(name),
            [read = std::move(read)](Object& o, const nlohmann::json& j) { read(dynamic_cast<T&>(o), j); },
            [write = std::move(write)](const Object& o) {
                return write ? write(dynamic_cast<const T&>(o)) : nlohmann::json();
            }});
        return *this;
    }

private:
    std::vector<FieldCodec>& m_Out;
};

/// Holder of a class's field list; `CORVEL_TYPE_FIELDS` defines `Describe` and `CORVEL_REFLECT` befriends it.
template <class T>
struct TypeFields
{
    static void Describe(FieldBuilder<T>& fields);
};

/// The root of the engine's and the framework's classes: a virtual destructor and the runtime class.
class Object
{
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object() = default;

    /// The runtime (most derived) class of this object.
    [[nodiscard]] const Type* GetType() const { return Type::Of(*this); }
    /// The full name of the runtime class, unless a class says otherwise.
    [[nodiscard]] virtual std::string ToString() const;
};

namespace internal {

/// The registration of class T with its direct bases: kind, factory (a creatable `Object`) and fields.
template <class T, class... Bases>
Type::Registration MakeRegistration(std::string fullName, TypeKind kind, void (*describe)(FieldBuilder<T>&))
{
    static_assert((std::is_base_of_v<Bases, T> && ...), "a listed base is not a base of the class");
    Type::Registration r;
    r.FullName = std::move(fullName);
    r.Kind = kind;
    r.Abstract = std::is_abstract_v<T>;
    r.CppType = &typeid(T);
    (r.Bases.push_back(TypeOf<Bases>()), ...);
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        r.Factory = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
    if (describe) {
        FieldBuilder<T> builder(r.Fields);
        describe(builder);
    }
    return r;
}

template <class T, class... Bases>
class TypeRegistrar
{
public:
    TypeRegistrar(const char* fullName, TypeKind kind, void (*describe)(FieldBuilder<T>&))
    {
        m_Type = Type::Register(MakeRegistration<T, Bases...>(fullName, kind, describe));
    }
    ~TypeRegistrar() { Type::Unregister(m_Type); }
    TypeRegistrar(const TypeRegistrar&) = delete;
    TypeRegistrar& operator=(const TypeRegistrar&) = delete;

private:
    const Type* m_Type = nullptr;
};

} // namespace internal
} // namespace Corvel

#define CORVEL_CAT_INNER(a, b) a##b
#define CORVEL_CAT(a, b) CORVEL_CAT_INNER(a, b)
#define CORVEL_UNIQUE(prefix) CORVEL_CAT(prefix, __COUNTER__)

/// Registers a class under a dotted full name with its direct bases and interfaces.
#define CORVEL_TYPE(T, FullName, ...)                                                                  \
    static ::Corvel::internal::TypeRegistrar<T __VA_OPT__(, ) __VA_ARGS__> CORVEL_UNIQUE(corvelType_)( \
        FullName, ::Corvel::TypeKind::Class, nullptr);

/// Registers an interface (an abstract class that other classes implement).
#define CORVEL_INTERFACE(T, FullName, ...)                                                             \
    static ::Corvel::internal::TypeRegistrar<T __VA_OPT__(, ) __VA_ARGS__> CORVEL_UNIQUE(corvelType_)( \
        FullName, ::Corvel::TypeKind::Interface, nullptr);

/// Registers a class with a field list; a brace-enclosed body using `fields.Add(...)` follows.
#define CORVEL_TYPE_FIELDS(T, FullName, ...)                                                           \
    template <>                                                                                        \
    void ::Corvel::TypeFields<T>::Describe(::Corvel::FieldBuilder<T>& fields);                          \
    static ::Corvel::internal::TypeRegistrar<T __VA_OPT__(, ) __VA_ARGS__> CORVEL_UNIQUE(corvelType_)( \
        FullName, ::Corvel::TypeKind::Class, &::Corvel::TypeFields<T>::Describe);                      \
    template <>                                                                                        \
    void ::Corvel::TypeFields<T>::Describe([[maybe_unused]] ::Corvel::FieldBuilder<T>& fields)

/// Inside a class body: lets its registered field list reach private members.
#define CORVEL_REFLECT(T) friend struct ::Corvel::TypeFields<T>;
