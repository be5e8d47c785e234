#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

namespace engine {

// One member of an enum and the text it is written as.
template <typename E>
struct EnumName {
    E value;
    std::string_view name;
};

// The one shape of an enum-to-text table: an array of {value, name} in the enum's order,
// read both ways. A value or text the table does not hold gives "" or nothing.
template <typename E, std::size_t N>
class EnumNames {
public:
    constexpr explicit EnumNames(const std::array<EnumName<E>, N>& p_entries) : _entries(p_entries) {}

    constexpr std::string_view Name(E p_value) const {
        for (const auto& entry : _entries) {
            if (entry.value == p_value) {
                return entry.name;
            }
        }
        return {};
    }
    // Exact case.
    constexpr std::optional<E> Parse(std::string_view p_name) const {
        for (const auto& entry : _entries) {
            if (entry.name == p_name) {
                return entry.value;
            }
        }
        return std::nullopt;
    }
    constexpr std::optional<E> FromValue(std::underlying_type_t<E> p_value) const {
        for (const auto& entry : _entries) {
            if (static_cast<std::underlying_type_t<E>>(entry.value) == p_value) {
                return entry.value;
            }
        }
        return std::nullopt;
    }
    constexpr std::array<E, N> Values() const {
        std::array<E, N> values{};
        for (std::size_t i = 0; i < N; ++i) {
            values[i] = _entries[i].value;
        }
        return values;
    }
    constexpr std::array<std::string_view, N> Names() const {
        std::array<std::string_view, N> names{};
        for (std::size_t i = 0; i < N; ++i) {
            names[i] = _entries[i].name;
        }
        return names;
    }
    static constexpr std::size_t Size() { return N; }

private:
    std::array<EnumName<E>, N> _entries;
};

} // namespace engine
