/*
 * Hands out translated texts by reference, fetching each from the main bundle on its first read.
 * Every text function owns a static Group, built on the function's first call and sized by its key
 * array, and passes it the index that Key worked out at compile time. The three webcam functions
 * read one table but keep separate slots.
 */
#include "Stelvane_Body/Common/LocalizedString.h"

#include "Platform/Foundation/Bundle.h"

#include <mutex>

namespace LocalizedString {
namespace {

// One group's texts, each looked up on its first read and kept.
template <std::size_t N>
class Group {
public:
    Group(std::string_view table, const std::array<std::string_view, N>& keys) : table_(table), keys_(keys) {}

    const std::string& text(std::size_t index) {
        // One flag per slot makes concurrent first readers wait for a single lookup. The slot is
        // not written again afterwards, so the returned reference stays good.
        std::call_once(lookedUp_[index],
                       [&] { texts_[index] = Bundle::main()->localizedString(keys_[index], "", table_); });
        return texts_[index];
    }

private:
    std::string_view table_;
    const std::array<std::string_view, N>& keys_;
    std::array<std::once_flag, N> lookedUp_;
    std::array<std::string, N> texts_;
};

}  // namespace

const std::string& Str::text(Key<commonStringKeys> key) {
    static Group group("CommonString", commonStringKeys);
    return group.text(key.index());
}

const std::string& Msg::text(Key<messageKeys> key) {
    static Group group("Message", messageKeys);
    return group.text(key.index());
}

const std::string& Webcam::Btn::text(Key<webcamButtonKeys> key) {
    static Group group("WebcamString", webcamButtonKeys);
    return group.text(key.index());
}

const std::string& Webcam::Title::text(Key<webcamTitleKeys> key) {
    static Group group("WebcamString", webcamTitleKeys);
    return group.text(key.index());
}

const std::string& Webcam::Msg::text(Key<webcamMessageKeys> key) {
    static Group group("WebcamString", webcamMessageKeys);
    return group.text(key.index());
}

const std::string& Copyright::text() {
    static Group group("Copyright", copyrightKeys);
    return group.text(0);
}

}  // namespace LocalizedString
