#pragma once

// The camera's setting vocabularies are enumerations whose case names are
// also texts (command names, usage-event actions) and whose raw values are
// the case positions. SETTING_ENUM declares one and its names together:
//
//     SETTING_ENUM(FILEFORMAT, MOV, MP4)
//
// Header-only and free of the rest of the application, so that the simulated
// camera checks its values against the same vocabularies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

template <class E>
struct SettingEnumCases;  // names: the case names in declaration order

namespace setting_enum {

constexpr std::size_t countCases(std::string_view list) {
    std::size_t count = 1;
    for (char c : list)
        if (c == ',') ++count;
    return count;
}

constexpr std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

template <std::size_t N>
constexpr std::array<std::string_view, N> splitCases(std::string_view list) {
    std::array<std::string_view, N> names{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto comma = list.find(',');
        names[i] = trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return names;
}

}  // namespace setting_enum

#define SETTING_ENUM(Name, ...)                                                                  \
    enum class Name { __VA_ARGS__ };                                                             \
    template <>                                                                                  \
    struct SettingEnumCases<Name> {                                                              \
        static constexpr std::string_view list = #__VA_ARGS__;                                   \
        static constexpr auto names = setting_enum::splitCases<setting_enum::countCases(list)>(list); \
    }

template <class E>
constexpr std::size_t caseCount() {
    return SettingEnumCases<E>::names.size();
}

template <class E>
constexpr std::string_view caseName(E value) {
    return SettingEnumCases<E>::names[static_cast<std::size_t>(value)];
}

template <class E>
constexpr std::int64_t rawValue(E value) {
    return static_cast<std::int64_t>(value);
}

// None for a raw value outside the enumeration.
template <class E>
constexpr std::optional<E> fromRawValue(std::int64_t raw) {
    if (raw < 0 || raw >= static_cast<std::int64_t>(caseCount<E>())) return std::nullopt;
    return static_cast<E>(raw);
}

template <class E>
constexpr std::optional<E> fromCaseName(std::string_view name) {
    const auto& names = SettingEnumCases<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

// Every case, in order.
template <class E>
constexpr std::array<E, caseCount<E>()> allCases() {
    std::array<E, caseCount<E>()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<E>(i);
    return cases;
}
