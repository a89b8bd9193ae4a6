#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/sDeviceParam.h"
#include "Stelvane_Body/Settings/Settings.h"
#include "Stelvane_Body/Settings/SettingsPageState.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Which rows the settings page's three tables hold for one camera, and how
// each row's cell is drawn: the rows by the camera's model, firmware,
// commands and values, then the drawing rules in display order (device, video,
// stamp), which read what earlier rows left in the page state. No windows:
// the page draws what this answers.
class SettingsRowRules {
public:
    // How a row is drawn.
    struct Cell {
        bool made = true;  // false: the row stays blank (no title, no value)
        bool enabled = true;
        int shownIndex = 0;  // the option the pop-up shows
        bool imageButtonVisible = false;
    };
    struct Row {
        Settings settings;
        Cell cell;

        const std::string& identifier() const { return settings.identifier; }
    };
    struct Tables {
        std::vector<Row> device;
        std::vector<Row> video;
        std::vector<Row> stamp;
        // The buffered video length the rows corrected in the camera's record;
        // write it to the camera too when writeBufferLength.
        std::optional<std::int64_t> correctedBufferLength;
        bool writeBufferLength = false;
    };
    struct Camera {
        std::string modelName;  // the record's own
        std::string firmware;
        const CommandDictionary& commands;
        const sDeviceParam& settings;
        bool locked = false;
    };
    // The width in points of a text set in the pop-ups' font.
    using Measure = std::function<double(const std::string&)>;

    static constexpr double kMinimumPopUpWidth = 160;
    static constexpr double kPopUpPadding = 30;

    explicit SettingsRowRules(Measure measure) : measure_(std::move(measure)) {}

    // Builds the rows and draws them; `state` holds the flags the page set
    // for the camera and keeps what the rows leave.
    Tables build(SettingsPageState& state, const Camera& camera) const;

    // The camera's RESOLUTION for a position chosen in the resolution row,
    // and the POWERSAVINGMODE that goes with it for the cameras that switch
    // power saving (to be stored only once the camera took the resolution).
    struct ResolutionValue {
        std::int64_t resolution;
        std::optional<std::int64_t> powerSavingMode;
    };
    static ResolutionValue resolutionDeviceValue(const SettingsPageState& state, int position);

    // The pop-up width for a chosen option: at least 160, else 30 wider than its text.
    double contentWidth(const std::string& chosen) const;

private:
    class Builder;

    Measure measure_;
};
