#pragma once

#include "Stelvane_Body/Device/sDeviceParam.h"

#include <optional>
#include <string>
#include <vector>

class QXRModel;

// What a status row shows of its camera, decided without the row's views:
// which parts are hidden in which state (mass storage, locked, card error,
// webcam mode) and every text.
struct StatusCellState {
    // What the row knows of its camera.
    struct Camera {
        bool webcamMode = false;  // W
        bool cardError = false;   // E
        struct Status {
            std::string modelName;
            std::string modelFamily;
            std::string firmwareVersion;  // as shown
            bool isLatestFirmware = true;
            std::optional<std::string> userLabel;
            std::optional<std::string> uid;
            bool locked = false;
            bool hasWebcamCommand = false;
            std::optional<sDeviceParam> settings;
        };
        std::optional<Status> status;  // the StatusModel, when the camera has one
        struct USB {
            std::string name;
            std::optional<std::string> serial;
            std::string displayName;
        };
        std::optional<USB> usb;

        // Reads the registry and the camera's StatusModel; asks whether its
        // firmware is the latest (which may wait for the cloud).
        static Camera of(const QXRModel& model);
    };

    // The parts the StatusModel decides; absent without one (they keep what
    // they showed).
    struct StatusParts {
        std::string folderImage;  // "folderIcon" or "lockIconStatus"
        bool editHidden = false;
        bool webcamButtonHidden = true;
        bool folderHidden = false;
        bool teamSyncHidden = true;
        std::string teamSyncText;
        std::string firmwareText;
        bool firmwareIsLatest = true;  // grey text, else red
        bool upgradeHidden = true;
    };

    // Hidden exactly in webcam mode: the buttons, the firmware and team-sync
    // lines, the battery, capacity, remaining time and free space.
    bool statusHidden = false;
    bool cardErrorHidden = true;  // the card-error text and the format button
    bool webcamLineHidden = true;  // the webcam line, its test and its recovery hint
    // Families to take the product picture of, the first that has one.
    std::vector<std::string> pictureFamilies;
    std::string deviceName;
    std::string productName;
    std::string uid;
    std::string webcamName;
    std::optional<StatusParts> status;

    // Without a camera every text is empty and no picture is shown.
    static StatusCellState of(const std::optional<Camera>& camera);

    // "OFF", the group, or the group followed by " (Leader)".
    static std::string teamSyncText(const std::optional<sDeviceParam>& settings, const std::string& family);
    // A KV7426 whose firmware reads as a number above 1.3 offers webcam mode
    // whatever its command set says.
    static bool offersWebcamByFirmware(const std::string& modelName, const std::string& firmwareVersion);
};
