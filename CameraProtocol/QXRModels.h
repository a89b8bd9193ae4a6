#pragma once

// The camera models: the firmware thresholds that choose a model's command
// set, its firmware image files and its factory user label, with the firmware
// number scale the thresholds are compared on: the host's rule for the set a
// camera speaks. Header-only, like the command sets.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QXRModels {

struct Model {
    std::string_view name;
    // Blank-separated; position i is command-set index i, which serves the
    // firmware from threshold i up to (not including) threshold i + 1.
    std::string_view firmwareThresholds;
    std::string_view defaultUserLabel;
    std::string_view extraFirmwareFile;  // empty: none
};

inline constexpr Model models[] = {
    {"QXRAL", "0.0.01 1.4.00 1.5.00 1.7.00 1.8.00", "Velmora_QXRAL", ""},
    {"QXRDU", "0.0.01 1.2.00 1.3.99 1.6.01", "Velmora_QXRDU", ""},
    {"QXRIS", "0.0.01 1.3.00 1.4.01 1.7.04", "Velmora_QXRIS", ""},
    // Index 0 names QXREMVCmd_0, which no camera has: firmware below 1.0.00 has no set.
    {"QXREMV", "0.0.01 1.0.00 1.6.00 1.7.00 1.10.00 1.10.01 1.13.0", "Velmora_QXREM", ""},
    {"QXRALW", "0.0.01 1.0.0", "Velmora_QXRAL", ""},
    {"QXRKEV", "0.0.01 1.0.00 1.1.00 1.1.02 1.3.0", "Velmora_QXRKE", ""},
    {"KV7426", "0.0.01 1.0.00", "Velmora_QXRAL", ""},
    {"KV7428", "0.0.01 1.0.00", "Velmora_QXRAL", ""},
    {"KV7429", "0.0.01", "Velmora_QXRAL", ""},
    {"KV7482", "0.0.01 1.1.0 1.3.0", "Velmora_QXREM", ""},
    {"KV7486", "0.0.01 1.0.2", "Velmora_QXREM", ""},
    {"KV7488", "0.0.01 1.0.0", "Velmora_QXREM", ""},
    {"KV7489", "0.0.01 1.0.0", "Velmora_QXREM", ""},
    {"KV7472", "0.0.01 1.1.0", "Velmora_QXRKE", ""},
    {"KV7476", "0.0.01 1.0.2", "Velmora_QXRKE", ""},
    {"KV7434", "0.0.01 1.0.0", "Velmora_QXRMO", ""},
    {"KV7454", "0.0.01 1.0.1", "Velmora_QXRHO", ""},
    {"KV7452", "0.0.01", "Velmora_QXRHO", "QX51207B.bin"},
};

// Model names are matched exactly, case included.
constexpr const Model* find(std::string_view name) {
    for (const Model& model : models)
        if (model.name == name) return &model;
    return nullptr;
}

// An optional sign and at least one digit, nothing else, within 64 bits.
constexpr std::optional<std::int64_t> decimalInteger(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, negative ? -digit : digit, &value))
            return std::nullopt;
    }
    return value;
}

namespace detail {

// A text with three or more dots loses its last dot and what follows.
constexpr bool cutAtLastDot(std::string_view& text) {
    if (std::ranges::count(text, '.') < 3) return false;
    text = text.substr(0, text.rfind('.'));
    return true;
}

// The first blank-separated word of `rest`, which then starts after it.
constexpr std::string_view nextWord(std::string_view& rest) {
    const auto blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    return word;
}

}  // namespace detail

// The firmware number of a version text a.b.c: a × 10000 + b × 100 + c;
// -1 for a malformed text.
constexpr std::int64_t versionNumber(std::string_view text) {
    if (!detail::cutAtLastDot(text)) {
        if (const auto cut = text.rfind('_'); cut != std::string_view::npos) text = text.substr(0, cut);
    }
    std::int64_t sum = 0;
    std::int64_t weight = 10000;
    for (;;) {
        const auto dot = text.find('.');
        const auto component = decimalInteger(text.substr(0, dot));
        std::int64_t term = 0;
        if (!component || __builtin_mul_overflow(*component, weight, &term) ||
            __builtin_add_overflow(sum, term, &sum))
            return -1;
        if (dot == std::string_view::npos) return sum;
        weight /= 100;
        text.remove_prefix(dot + 1);
    }
}

// The command-set index for a camera: that of the last threshold its firmware
// reaches; 0 when the model or the firmware gives nothing to go by.
constexpr int commandSetIndex(std::string_view model, std::string_view firmware) {
    detail::cutAtLastDot(firmware);
    const std::int64_t version = versionNumber(firmware);
    const Model* known = find(model);
    if (version <= 0 || !known) return 0;
    int index = 0;
    std::string_view rest = known->firmwareThresholds;
    for (int i = 0; !rest.empty(); ++i) {
        const std::int64_t threshold = versionNumber(detail::nextWord(rest));
        if (threshold < 1) return 0;
        if (version < threshold) break;
        index = i;
    }
    return index;
}

// A set name: model, "Cmd_" and the index in decimal.
inline std::string commandSetName(std::string_view model, int index) {
    return std::string(model) + "Cmd_" + std::to_string(index);
}

inline std::optional<std::vector<std::string_view>> firmwareThresholdsByModel(std::string_view model) {
    const Model* known = find(model);
    if (!known) return std::nullopt;
    std::vector<std::string_view> thresholds;
    for (std::string_view rest = known->firmwareThresholds; !rest.empty();)
        thresholds.push_back(detail::nextWord(rest));
    return thresholds;
}

inline std::optional<std::string> firmwareFileNameByModel(std::string_view model) {
    if (!find(model)) return std::nullopt;
    return "FW" + std::string(model) + ".bin";
}

constexpr std::optional<std::string_view> extraFirmwareFileByModel(std::string_view model) {
    const Model* known = find(model);
    if (!known || known->extraFirmwareFile.empty()) return std::nullopt;
    return known->extraFirmwareFile;
}

constexpr std::optional<std::string_view> defaultUserLabelByModel(std::string_view model) {
    const Model* known = find(model);
    if (!known) return std::nullopt;
    return known->defaultUserLabel;
}

}  // namespace QXRModels
