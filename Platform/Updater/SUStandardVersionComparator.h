#pragma once

#include <compare>
#include <string_view>

// Orders version texts the way people read them: runs of digits compare as
// numbers ("1.10" > "1.9"), runs of letters as text, and missing parts count as
// zero ("1.2" == "1.2.0"). A letter run where the other version has a number or
// has ended marks a pre-release: "1.0b2" < "1.0" < "1.0.1".
class SUStandardVersionComparator {
public:
    static std::strong_ordering compare(std::string_view a, std::string_view b);
};
