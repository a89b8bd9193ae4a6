#pragma once

#include <compare>

// An item's place in a collection view: its section and its index in it.
struct NSIndexPath {
    long section = 0;
    long item = 0;

    static NSIndexPath indexPathForItem(long item, long section) { return {section, item}; }
    auto operator<=>(const NSIndexPath&) const = default;
};
