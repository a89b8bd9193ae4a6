#pragma once

#include "Platform/Updater/SUAppcastItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An RSS feed of application versions: <rss><channel><item>...</item></channel></rss>.
// An item carries <title>, <sparkle:version>, <sparkle:shortVersionString> and an
// <enclosure url length sparkle:edSignature> (the versions may also be enclosure
// attributes). Prefixes are not checked, so a feed may bind any namespace to them.
class SUAppcast {
public:
    // Absent when the text is not such a feed; `error` then says why.
    static std::optional<SUAppcast> parse(std::string_view xml, std::string& error);

    // Items with a version and an archive address, in feed order.
    const std::vector<SUAppcastItem>& items() const { return items_; }

private:
    std::vector<SUAppcastItem> items_;
};
