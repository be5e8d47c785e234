#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/io/JsonText.h"

namespace engine {

// Saved records as JSON: one object whose keys are the field names in declaration order,
// written compactly; reading goes over an existing object and replaces only the fields present
// in the text. A record lists its fields once, for writing and reading alike:
//
//     template <typename Self, typename Visitor>
//     static void Fields(Self& p_self, Visitor& p_visit) {
//         p_visit("_currentLevel", p_self._currentLevel);
//         p_visit("_rows", p_self._rows);
//     }
//
// Field types: bool, integers, floating point, enums (as their integer value), std::string,
// nlohmann::ordered_json (any value), std::vector of these, and other records (as objects).
// Reading checks every present field before it changes anything: a field of the wrong type
// throws JsonError naming the field, and the object is left exactly as it was.
class JsonFields {
public:
    template <typename T>
    static nlohmann::ordered_json Write(const T& p_record);
    template <typename T>
    static std::string WriteText(const T& p_record) {
        return JsonText::Compact(Write(p_record));
    }

    template <typename T>
    static void Read(T& p_record, const nlohmann::ordered_json& p_object);
    // Parses p_text (JsonText's depth limit) and reads it over p_record. Throws JsonError.
    template <typename T>
    static void ReadText(T& p_record, std::string_view p_text);

private:
    struct Writer;
    struct Checker;
    struct Assigner;

    template <typename T>
    struct IsVector : std::false_type {};
    template <typename T, typename A>
    struct IsVector<std::vector<T, A>> : std::true_type {};

    template <typename T>
    static constexpr bool IS_RECORD = requires(const T& p_record, Checker& p_visit) {
        T::Fields(p_record, p_visit);
    };

    [[noreturn]] static void Wrong(const std::string& p_path, const char* p_expected,
                                   const nlohmann::ordered_json& p_found) {
        throw JsonError("JsonFields::Read(): " + p_path + " must be " + p_expected + ", found " +
                        JsonText::KindName(p_found));
    }

    template <typename T>
    static nlohmann::ordered_json ToJson(const T& p_value);
    // p_current is the value the field holds now; a nested record is checked against it.
    template <typename T>
    static void Check(const T& p_current, const nlohmann::ordered_json& p_value, const std::string& p_path);
    template <typename T>
    static void Assign(T& p_target, const nlohmann::ordered_json& p_value);
};

struct JsonFields::Writer {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    template <typename V>
    void operator()(const char* p_name, const V& p_value) {
        object[p_name] = ToJson(p_value);
    }
};

struct JsonFields::Checker {
    const nlohmann::ordered_json& object;
    const std::string& prefix;
    template <typename V>
    void operator()(const char* p_name, const V& p_current) {
        if (const auto it = object.find(p_name); it != object.end()) {
            Check(p_current, *it, prefix.empty() ? std::string(p_name) : prefix + "." + p_name);
        }
    }
};

struct JsonFields::Assigner {
    const nlohmann::ordered_json& object;
    template <typename V>
    void operator()(const char* p_name, V& p_value) {
        if (const auto it = object.find(p_name); it != object.end()) {
            Assign(p_value, *it);
        }
    }
};

template <typename T>
nlohmann::ordered_json JsonFields::Write(const T& p_record) {
    Writer writer;
    T::Fields(p_record, writer);
    return std::move(writer.object);
}

template <typename T>
void JsonFields::Read(T& p_record, const nlohmann::ordered_json& p_object) {
    Check(static_cast<const T&>(p_record), p_object, "");
    Assign(p_record, p_object);
}

template <typename T>
void JsonFields::ReadText(T& p_record, std::string_view p_text) {
    Read(p_record, JsonText::Parse(p_text));
}

template <typename T>
nlohmann::ordered_json JsonFields::ToJson(const T& p_value) {
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, nlohmann::ordered_json>) {
        return p_value;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(p_value);
    } else if constexpr (IsVector<T>::value) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const auto& element : p_value) {
            array.push_back(ToJson(element));
        }
        return array;
    } else {
        static_assert(IS_RECORD<T>, "JsonFields: unsupported field type");
        return Write(p_value);
    }
}

template <typename T>
void JsonFields::Check([[maybe_unused]] const T& p_current, const nlohmann::ordered_json& p_value,
                       const std::string& p_path) {
    const std::string& path = p_path.empty() ? std::string("the text") : p_path;
    if constexpr (std::is_same_v<T, bool>) {
        if (!p_value.is_boolean()) {
            Wrong(path, "true or false", p_value);
        }
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using Int = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                                std::type_identity<T>>::type;
        if (p_value.is_number_unsigned()) {
            if (p_value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
                throw JsonError("JsonFields::Read(): " + path + " is out of range");
            }
        } else if (p_value.is_number_integer()) {
            const auto v = p_value.get<std::int64_t>();
            if constexpr (std::is_signed_v<Int>) {
                if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
                    v > static_cast<std::int64_t>(std::numeric_limits<Int>::max())) {
                    throw JsonError("JsonFields::Read(): " + path + " is out of range");
                }
            } else if (v < 0) {
                throw JsonError("JsonFields::Read(): " + path + " is out of range");
            }
        } else {
            Wrong(path, "a whole number", p_value);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!p_value.is_number()) {
            Wrong(path, "a number", p_value);
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!p_value.is_string()) {
            Wrong(path, "a string", p_value);
        }
    } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
        // any value
    } else if constexpr (IsVector<T>::value) {
        if (!p_value.is_array()) {
            Wrong(path, "an array", p_value);
        }
        // Elements are read over new, default elements.
        const typename T::value_type fresh{};
        for (std::size_t i = 0; i < p_value.size(); ++i) {
            Check(fresh, p_value[i], path + "[" + std::to_string(i) + "]");
        }
    } else {
        static_assert(IS_RECORD<T>, "JsonFields: unsupported field type");
        if (!p_value.is_object()) {
            Wrong(path, "an object", p_value);
        }
        Checker checker{p_value, p_path};
        T::Fields(p_current, checker);
    }
}

template <typename T>
void JsonFields::Assign(T& p_target, const nlohmann::ordered_json& p_value) {
    if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
        p_target = p_value.get<T>();
    } else if constexpr (std::is_enum_v<T>) {
        p_target = static_cast<T>(p_value.get<std::underlying_type_t<T>>());
    } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
        p_target = p_value;
    } else if constexpr (IsVector<T>::value) {
        T elements;
        elements.reserve(p_value.size());
        for (const auto& element : p_value) {
            typename T::value_type item{}; // by value: std::vector<bool> hands out no references
            Assign(item, element);
            elements.push_back(std::move(item));
        }
        p_target = std::move(elements);
    } else {
        Assigner assigner{p_value};
        T::Fields(p_target, assigner);
    }
}

} // namespace engine
