#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One value of a registry property table or of a description: a text, a
// number, a Boolean, bytes, a map or a list.
class PropertyValue {
public:
    using Data = std::vector<std::uint8_t>;
    using List = std::vector<PropertyValue>;
    using Map = std::map<std::string, PropertyValue, std::less<>>;

    PropertyValue(std::string text) : value_(std::move(text)) {}
    PropertyValue(const char* text) : value_(std::string(text)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    PropertyValue(T number) : value_(static_cast<std::uint64_t>(number)) {}
    PropertyValue(bool boolean) : value_(boolean) {}
    PropertyValue(Data data) : value_(std::move(data)) {}
    PropertyValue(List list) : value_(std::move(list)) {}
    PropertyValue(Map map) : value_(std::move(map)) {}

    const std::string* string() const { return std::get_if<std::string>(&value_); }
    std::optional<std::uint64_t> number() const;
    std::optional<bool> boolean() const;
    const Data* data() const { return std::get_if<Data>(&value_); }
    const List* list() const { return std::get_if<List>(&value_); }
    const Map* map() const { return std::get_if<Map>(&value_); }

    // The value as a log line shows it.
    std::string description() const;

    bool operator==(const PropertyValue& other) const { return value_ == other.value_; }

private:
    std::variant<std::string, std::uint64_t, bool, Data, List, Map> value_;
};

using PropertyTable = PropertyValue::Map;
