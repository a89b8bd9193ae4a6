/*
 * Turns literal keys into array positions while compiling and declares the functions that exchange
 * a position for a translated text. Each key array is also the template argument of its Key type,
 * so a literal is searched only in the array of the function it is passed to. The named functions
 * in Str are shorthands that go through Str::text like any other read, so they share its stored
 * texts. A new text needs its key in the right array before a call naming it will build.
 */
#pragma once

// The application's translated texts, from the bundle's string tables
// "CommonString", "Message", "WebcamString" and "Copyright". A text is named by
// its table's group and its key, checked when compiling:
//
//     LocalizedString::Str::text("Cancel")
//     LocalizedString::Msg::text("Please wait...")
//
// Each text is looked up once, on its first read from any thread, and kept: a
// later change of the preferred languages leaves it as it is. A key the table
// lacks (or a missing table) reads as the key itself.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace LocalizedString {

// A key of one group, given as a literal and found among the group's keys at
// compile time, so a misspelt key does not build.
template <const auto& Keys>
class Key {
public:
    // Left implicit so that a plain literal converts in the call itself: text("Cancel") builds a
    // Key with index 5, because five keys precede it in commonStringKeys. Being consteval, it
    // refuses a string known only at run time.
    consteval Key(const char* key) : index_(indexOf(key)) {}
    // Below Keys.size() by construction, which is why the code that indexes its slots with it
    // makes no range check.
    constexpr std::size_t index() const { return index_; }

private:
    // A linear search that costs nothing at run time. The match is exact in case and punctuation,
    // so "Time-lapse" does not find "Time-Lapse", and a key listed twice would give its first
    // position.
    static consteval std::size_t indexOf(std::string_view key) {
        for (std::size_t i = 0; i < Keys.size(); ++i)
            if (Keys[i] == key) return i;
        // Never thrown at run time: reaching a throw during constant evaluation makes the call
        // ill-formed, and the compiler reports the error where the key was written.
        throw "not a key of this group";
    }
    std::size_t index_;
};

// Table "CommonString", in declaration order.
inline constexpr std::array<std::string_view, 128> commonStringKeys{
    "24HR",
    "50 Hz",
    "60 Hz",
    "AM/PM",
    "Auto",
    "Cancel",
    "Change",
    "Change Password",
    "OK",
    "Date Format",
    "Device",
    "Device Settings",
    "DD/MM/YYYY",
    "Download failed.",
    "Downloading...",
    "Error",
    "Fail",
    "Format",
    "Format Disk",
    "Quick Formatting",
    "Light Frequency",
    "Power Management",
    "Normal",
    "Time-Lapse",
    "Time-Lapse Video",
    "Time-Lapse Interval",
    "Schedule",
    "Firmware Upgrade",
    "Infrared LED",
    "Latest FW Ver",
    "Loop Recording",
    "Manual",
    "MM/DD/YYYY",
    "Microphone",
    "mins",
    "OFF",
    "ON",
    "Confirm Password",
    "Incorrect password.",
    "New Password",
    "Original Password",
    "Password verified!",
    "Password",
    "Reset",
    "Reset Device",
    "Resolution",
    "Set",
    "Settings",
    "Video Stamp",
    "Status",
    "Success",
    "Time Format",
    "Tools",
    "Upgrade failed",
    "Upgrading...",
    "Version",
    "Video Length",
    "Video Settings",
    "YYYY/MM/DD",
    "Buffered Video Length",
    "Watermark",
    "Stealth Mode",
    "Device Alerts",
    "Default Recording Mode",
    "Image Stabilization",
    "Erase All Data and Settings",
    "LED Indicator",
    "Buzzer",
    "Seconds",
    "Reset Using Function Buttons",
    "Buffering mode",
    "Recording mode",
    "Reset All Settings",
    "Charging...",
    "Full",
    "User label",
    "Snapshot Button",
    "Audio Recording",
    "Audio Sample Rate",
    "48000 Hz",
    "44100 Hz",
    "32000 Hz",
    "24000 Hz",
    "22050 Hz",
    "Sync time with PC",
    "Do you want to upgrade now?",
    "Please insert Velmora Stelvane Body device first.",
    "Open Security Preferences",
    "\nHow to Enable System Extensions...",
    "Wi-Fi function",
    "Time Zone",
    "Video Format",
    "Team Sync",
    "Leader",
    "Your device is locked. Use Stelvane Body Trevallo to unlock it.",
    "Disable",
    "Set a password",
    "Disable password",
    "PasswordSetting.Unlock",
    "Erase",
    "Vibrator",
    "Buffering Recording Audio",
    "Forgot Password?",
    "Attempts",
    "Please open Security Preferences and change the settings to allow us to use your camera and microphone",
    "Unlock device",
    "Disable password before upgrading firmware.",
    "Version History",
    "Edit",
    "GPS",
    "Bluetooth",
    "Auto Mode",
    "(Power Saving)",
    "Only 1440P 30FPS is supported\nAuto Mode automatically activates image stabilization or HDR based on scene motion.",
    "Including system reserved space",
    "Switch to Time-lapse?\nSettings limited in Time-lapse mode.",
    "Time-lapse does not support video settings.",
    "Start",
    "Stop",
    "Next Day",
    "Please select at least one day.",
    "Sun",
    "Mon",
    "Tue",
    "Wed",
    "Thu",
    "Fri",
    "Sat",
};

// Table "Message".
inline constexpr std::array<std::string_view, 17> messageKeys{
    "Are you sure you want to continue?",
    "Passwords do not match",
    "All data will be permanently erased.",
    "All settings will be reset to default.",
    "Please wait...",
    "Please update firmware.",
    "Settings will be reset to default.",
    "Press the Power and Snapshot buttons at the same time for 5 seconds to format and reset the device.",
    "Multiple devices detected! Please use only one device.",
    "If the device still can't be detected, please confirm that the system software from developer \"Velmora Information, Inc.\" has been allowed.",
    "5 consecutive failed attempts will require device erase. All your data, settings, and password will be deleted.",
    "5 failed attempts. If you don't remember your password, erase your Stelvane Body to continue. All data, settings, and password will be deleted.",
    "8-16 characters, no spaces",
    "Once a password is set, the drive can only be accessed via Stelvane Body Trevallo.",
    "Once password is removed, the drive will not be protected.",
    "Get the latest software from Velmora website.",
    "SD_CARD_ERROR",
};

// Table "WebcamString", in three groups.
inline constexpr std::array<std::string_view, 4> webcamButtonKeys{
    "TEST_WEBCAM_BTN", "TEST_MIC_BTN", "TEST_FINISH_BTN", "RECOVER_BTN",
};
// The sizes are written out, so a fifth key here needs the count raised as well. Too many
// initializers do not compile, while a count set too high would add empty keys at the end.
inline constexpr std::array<std::string_view, 4> webcamTitleKeys{
    "WEBCAM_CAMERA_NAME", "WEBCAM_MIC_NAME", "VIDEO_TEST_TITLE", "AUDIO_TEST_TITLE",
};
// The key arrays have to stay inline: Key takes the array itself as its argument, and one shared
// array makes Key the same type in every source file. With a separate copy per file, callers and
// the definition of text would disagree on the signature.
inline constexpr std::array<std::string_view, 2> webcamMessageKeys{"MIC_TEST_HINT", "RECOVER_MSDC_HINT"};

// Table "Copyright": the maker's notice.
inline constexpr std::array<std::string_view, 1> copyrightKeys{"Copyright"};

namespace Str {
// Accepts keys of commonStringKeys only; "Please wait...", a key of messageKeys, does not build
// here. The reference stays valid while the program runs, so callers need no copy to keep the
// text.
const std::string& text(Key<commonStringKeys> key);

// The settings rows' titles.
inline const std::string& timeZone() { return text("Time Zone"); }
// The literal must follow the key array letter for letter; renaming the key there stops this
// function from building until it is changed too.
inline const std::string& syncTimeWithPC() { return text("Sync time with PC"); }
inline const std::string& gps() { return text("GPS"); }
inline const std::string& bluetooth() { return text("Bluetooth"); }
inline const std::string& powerManagement() { return text("Power Management"); }
// "Time-Lapse" and "Time-Lapse Interval" are keys of their own, each with its own slot and
// translation.
inline const std::string& timeLapseVideo() { return text("Time-Lapse Video"); }
inline const std::string& deviceAlerts() { return text("Device Alerts"); }
inline const std::string& lightFrequency() { return text("Light Frequency"); }
inline const std::string& snapshotButton() { return text("Snapshot Button"); }
inline const std::string& audioSampleRate() { return text("Audio Sample Rate"); }
inline const std::string& infraredLED() { return text("Infrared LED"); }
// Not the shorter key "Auto", which is a separate entry.
inline const std::string& autoMode() { return text("Auto Mode"); }
inline const std::string& resolution() { return text("Resolution"); }
inline const std::string& imageStabilization() { return text("Image Stabilization"); }
inline const std::string& videoLength() { return text("Video Length"); }
inline const std::string& loopRecording() { return text("Loop Recording"); }
inline const std::string& videoFormat() { return text("Video Format"); }
inline const std::string& microphone() { return text("Microphone"); }
inline const std::string& defaultRecordingMode() { return text("Default Recording Mode"); }
inline const std::string& bufferedVideoLength() { return text("Buffered Video Length"); }
// Distinct from "Audio Recording" and "Buffering mode", which are looked up separately.
inline const std::string& bufferingRecordingAudio() { return text("Buffering Recording Audio"); }
inline const std::string& videoStamp() { return text("Video Stamp"); }
inline const std::string& dateFormat() { return text("Date Format"); }
inline const std::string& timeFormat() { return text("Time Format"); }
inline const std::string& watermark() { return text("Watermark"); }
}  // namespace Str

namespace Msg {
// Inside namespace Webcam an unqualified Msg means Webcam::Msg, so code there has to write
// LocalizedString::Msg to reach this one.
const std::string& text(Key<messageKeys> key);
}

namespace Webcam {
namespace Btn {
const std::string& text(Key<webcamButtonKeys> key);
}
namespace Title {
// Positions start at 0 in each webcam group: "WEBCAM_CAMERA_NAME" and "TEST_WEBCAM_BTN" are both
// index 0, and only the differing Key types keep them apart.
const std::string& text(Key<webcamTitleKeys> key);
}
namespace Msg {
const std::string& text(Key<webcamMessageKeys> key);
}
}  // namespace Webcam

namespace Copyright {
// Takes no key because its group holds just one.
const std::string& text();
}

}  // namespace LocalizedString
