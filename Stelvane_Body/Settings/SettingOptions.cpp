/*
 * Supplies the option texts of the settings pop-ups, and the step from a camera's resolution value
 * to a position among the power-saving titles. Small builders assemble a list from localized keys,
 * counts, time zones or hours, and an accessor that returns a reference keeps the result in a
 * local static, so all its callers share one list. resolutionOptionTitles returns by value instead
 * and looks up its localized suffix on each call. Nothing here reads a camera: picking the list
 * variant that suits a model, and checking a position against its size, is left to the caller.
 */
#include "Stelvane_Body/Settings/SettingOptions.h"

#include "CameraProtocol/TIME_ZONE.h"
#include "Stelvane_Body/Settings/CameraSettingWrites.h"
#include "Stelvane_Body/Common/LocalizedString.h"

#include <cstdio>
#include <initializer_list>

namespace {

using List = SettingOptions::List;
using Key = LocalizedString::Key<LocalizedString::commonStringKeys>;

// Keeps the order of the keys and adds one text per key, so a key's place between the braces
// becomes the option's position.
List loc(std::initializer_list<Key> keys) {
    List list;
    for (const Key& key : keys) list.push_back(LocalizedString::Str::text(key));
    return list;
}

// OFF at 0 and ON at 1 let a stored 0/1 flag serve directly as the position. The accessors that
// use this each keep a list of their own.
List offOn() { return loc({"OFF", "ON"}); }

// "3 mins", "30 Seconds": the number, a blank and the localized unit.
List counted(std::initializer_list<int> counts, Key unit) {
    // The count is only text; the position is its place in the braces. With {30, 60, 90, 120},
    // position 2 reads as 90 and not as 2.
    List list;
    for (int count : counts) list.push_back(std::to_string(count) + " " + LocalizedString::Str::text(unit));
    return list;
}

// A zone's position is its place in allCases. Its raw value serves only to make the offset text,
// so the two must not be mixed up when a position is stored.
List timeZones() {
    List list;
    for (TIME_ZONE zone : allCases<TIME_ZONE>())
        list.push_back("UTC" + CameraSettingWrites::timeZoneOffsetText(rawValue(zone)));
    return list;
}

// Mixes two units, which counted cannot do with its single unit. Position 0 is 5 seconds and
// position 1 already a full minute, so positions say nothing about the ratio of the durations.
List timeLapseIntervals() {
    const std::string& seconds = LocalizedString::Str::text("Seconds");
    const std::string& mins = LocalizedString::Str::text("mins");
    return {"5 " + seconds, "1 " + mins, "5 " + mins, "10 " + mins, "60 " + mins};
}

// Yields 24 entries from "00:00" to "23:00", so the position is the hour itself.
List hours() {
    List list;
    for (int hour = 0; hour < 24; ++hour) {
        // Two digits, ":00" and the terminator take six bytes, which fits as long as the hour
        // stays below 100.
        char text[8];
        std::snprintf(text, sizeof text, "%02d:00", hour);
        list.push_back(text);
    }
    return list;
}

}  // namespace

// Initialization of a local static runs once even when two threads arrive together, and the list
// then lives until the program ends, so callers may keep the reference. The accessors below rely
// on the same pattern.
const List& SettingOptions::timeZoneOptions() {
    static const List options = timeZones();
    return options;
}

// A single entry that titles a button instead of offering a choice. The rows built from such lists
// pass a constant 0 as the position, not a camera value.
const List& SettingOptions::syncTimeButtonOptions() {
    static const List options = loc({"Set"});
    return options;
}

const List& SettingOptions::deviceAlertsButtonOptions() {
    static const List options = loc({"Set"});
    return options;
}

const List& SettingOptions::timeLapseButtonOptions() {
    static const List options = loc({"Set"});
    return options;
}

const List& SettingOptions::gpsOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::bluetoothOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::powerManagementOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::lightFrequencyOptions() {
    static const List options = loc({"50 Hz", "60 Hz"});
    return options;
}

const List& SettingOptions::snapshotButtonOptions() {
    static const List options = loc({"Infrared LED", "Audio Recording"});
    return options;
}

// Shares position 1, audio recording, with snapshotButtonOptions, so tests for 1 hold for both
// lists and only the meaning of 0 differs.
const List& SettingOptions::snapshotButtonWifiOptions() {
    static const List options = loc({"Wi-Fi function", "Audio Recording"});
    return options;
}

const List& SettingOptions::infraredLEDOptions() {
    static const List options = loc({"Manual", "Auto"});
    return options;
}

const List& SettingOptions::audioSampleRateOptions() {
    static const List options = loc({"48000 Hz", "44100 Hz", "32000 Hz", "24000 Hz", "22050 Hz"});
    return options;
}

const List& SettingOptions::autoModeOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::resolutionOptions() {
    static const List options = List{"1080P", "720P"};
    return options;
}

const List& SettingOptions::resolution480Options() {
    static const List options = List{"1080P", "720P", "480P"};
    return options;
}

const List& SettingOptions::resolutionFpsOptions() {
    static const List options = List{"1080P/60FPS", "1080P/30FPS", "720P/60FPS", "720P/30FPS"};
    return options;
}

// resolutionFpsOptions without its 60FPS entries, which shifts the positions: 1080P/30FPS moves
// from 1 to 0 and 720P/30FPS from 3 to 1. A value counted in the longer list has to be mapped
// first.
const List& SettingOptions::resolutionFps30Options() {
    static const List options = List{"1080P/30FPS", "720P/30FPS"};
    return options;
}

const List& SettingOptions::resolutionFps480Options() {
    static const List options = List{"1080P/60FPS", "1080P/30FPS", "720P/60FPS", "720P/30FPS", "480P/30FPS"};
    return options;
}

// Not an extension of resolutionFps480Options: 1440P goes in front and 720P/60FPS drops out, so
// 1080P/60FPS moves from 0 to 1 while 720P/30FPS stays at 3.
const List& SettingOptions::resolution1440Fps480Options() {
    static const List options = List{"1440P/30FPS", "1080P/60FPS", "1080P/30FPS", "720P/30FPS", "480P/30FPS"};
    return options;
}

const List& SettingOptions::resolution1440Options() {
    static const List options = List{"1440P", "1080P", "720P", "480P"};
    return options;
}

const List& SettingOptions::resolution1440FpsOptions() {
    static const List options = List{"1440P/60FPS", "1440P/30FPS", "1080P/30FPS", "720P/30FPS"};
    return options;
}

// Keeps entries 1 and 2 of resolution1440FpsOptions as positions 0 and 1.
const List& SettingOptions::resolution1440Fps30Options() {
    static const List options = List{"1440P/30FPS", "1080P/30FPS"};
    return options;
}

const List& SettingOptions::imageStabilizationOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::imageStabilizationAutoOptions() {
    static const List options = loc({"Auto"});
    return options;
}

const List& SettingOptions::videoLengthOptions() {
    static const List options = counted({3, 5, 10}, "mins");
    return options;
}

const List& SettingOptions::videoLengthExtendedOptions() {
    static const List options = counted({3, 5, 10, 20}, "mins");
    return options;
}

const List& SettingOptions::loopRecordingOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::videoFormatOptions() {
    static const List options = List{"MOV", "MP4"};
    return options;
}

const List& SettingOptions::microphoneOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::defaultRecordingModeOptions() {
    static const List options = loc({"Buffering mode", "Recording mode"});
    return options;
}

const List& SettingOptions::bufferLengthOptions() {
    static const List options = counted({30, 60, 90, 120}, "Seconds");
    return options;
}

// A prefix of bufferLengthOptions, as is the 60-second list, so a position means the same length
// in all three. Only a position past the shorter end needs correcting.
const List& SettingOptions::bufferLength90Options() {
    static const List options = counted({30, 60, 90}, "Seconds");
    return options;
}

const List& SettingOptions::bufferLength60Options() {
    static const List options = counted({30, 60}, "Seconds");
    return options;
}

const List& SettingOptions::bufferingAudioOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::videoStampOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::dateFormatOptions() {
    static const List options = loc({"YYYY/MM/DD", "MM/DD/YYYY", "DD/MM/YYYY"});
    return options;
}

const List& SettingOptions::timeFormatOptions() {
    static const List options = loc({"24HR", "AM/PM"});
    return options;
}

const List& SettingOptions::watermarkOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::stealthOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::ledOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::buzzerOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::vibratorOptions() {
    static const List options = offOn();
    return options;
}

const List& SettingOptions::timeLapseIntervalOptions() {
    static const List options = timeLapseIntervals();
    return options;
}

const List& SettingOptions::timeLapseHourOptions() {
    static const List options = hours();
    return options;
}

const List& SettingOptions::teamSyncGroupOptions() {
    static const List options = [] {
        List list = loc({"OFF"});
        for (int group = 1; group <= 10; ++group) list.push_back(std::to_string(group));
        return list;
    }();
    return options;
}

// Each power-saving title directly follows its normal twin, 3 after 2 and 5 after 4.
// resolutionCase and SettingsRowRules::resolutionDeviceValue count on this order.
List SettingOptions::resolutionOptionTitles() {
    const std::string& powerSaving = LocalizedString::Str::text("(Power Saving)");
    return {"1440P/60FPS", "1440P/30FPS", "1080P/30FPS", "1080P/30FPS " + powerSaving, "720P/30FPS",
            "720P/30FPS " + powerSaving};
}

int SettingOptions::resolutionCase(long long resolution, bool powerSaving) {
    switch (resolution) {
    case 0: return 0;
    case 1: return 1;
    case 2: return powerSaving ? 3 : 2;
    // A 3 gives 5 with powerSaving and 4 without. Other values, -1 included, end at 4 even with
    // powerSaving.
    default: return powerSaving && resolution == 3 ? 5 : 4;
    }
}
