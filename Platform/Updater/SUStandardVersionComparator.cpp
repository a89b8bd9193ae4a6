/*
 * Splits both versions into runs of digits and letters, then compares them run by run. The first
 * difference decides; if the shorter list runs out first, the remaining runs of the longer one do.
 */
#include "Platform/Updater/SUStandardVersionComparator.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// The text is a view into the version passed to compare, so a Part must not outlive it.
struct Part {
    bool isNumber;
    std::string_view text;  // a number without its leading zeros
};

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Digit and letter runs; everything else only separates them.
std::vector<Part> parts(std::string_view version) {
    // "1.0b2" becomes 1, 0, b, 2, and "1.007" becomes 1, 7. A lone "0" is kept.
    std::vector<Part> result;
    std::size_t i = 0;
    while (i < version.size()) {
        const char c = version[i];
        if (!isDigit(c) && !isLetter(c)) {
            ++i;
            continue;
        }
        const bool number = isDigit(c);
        std::size_t end = i;
        while (end < version.size() && (number ? isDigit(version[end]) : isLetter(version[end]))) ++end;
        std::string_view text = version.substr(i, end - i);
        if (number) {
            while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
        }
        result.push_back({number, text});
        i = end;
    }
    return result;
}

// Works on text, so numbers of any length cannot overflow. Without leading zeros the longer number
// is larger: "10" beats "9" by 2 digits to 1.
std::strong_ordering compareNumbers(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

// How a version ordered against one that ended before `rest`.
std::strong_ordering compareTail(const std::vector<Part>& parts, std::size_t rest) {
    // Zeros are passed over until something decides: a tail of 0, 1 is greater, a tail of 0, b is
    // less.
    for (std::size_t i = rest; i < parts.size(); ++i) {
        if (!parts[i].isNumber) return std::strong_ordering::less;
        if (parts[i].text != "0") return std::strong_ordering::greater;
    }
    return std::strong_ordering::equal;
}

}  // namespace

std::strong_ordering SUStandardVersionComparator::compare(std::string_view a, std::string_view b) {
    const auto left = parts(a);
    const auto right = parts(b);
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Part& l = left[i];
        const Part& r = right[i];
        if (l.isNumber != r.isNumber) return l.isNumber ? std::strong_ordering::greater : std::strong_ordering::less;
        const auto order = l.isNumber ? compareNumbers(l.text, r.text) : (l.text.compare(r.text) <=> 0);
        if (order != 0) return order;
    }
    if (left.size() > common) return compareTail(left, common);
    // The tail belongs to the right side here, so comparing 0 with its order turns the result
    // round.
    if (right.size() > common) return 0 <=> compareTail(right, common);
    return std::strong_ordering::equal;
}
