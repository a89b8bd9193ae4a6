#pragma once

#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Shell/FormatMode.h"
#include "Stelvane_Body/Tools/Redetection.h"

#include <string>

// The camera's part of a disk format: the password check of an encrypted
// camera, the battery reset and the format command while its record is held
// in the registry, then the questions until the camera reports the format
// done, the reboot of most models and the record's config file. Blocks the
// calling thread; never on the main thread.
class DiskFormat {
public:
    // What a run came to; the values are the ones the log names.
    enum class Result : int {
        formatting = 0,  // the format command went out; the wait gives the end
        formatted = 1,
        noRecord = -1,  // or a record whose encryption flag is not set
        noUID = -2,
        noService = -3,
        formatRefused = -4,
        notFinishedInTime = -5,
        wrongPassword = -6,
        noSelectedCamera = -101,
    };

    // The camera as its record gave it when the format began.
    struct Camera {
        std::string key;  // of its record in the registry
        std::string uid;
        std::string model;
        bool encrypted = false;
        bool isKV7429 = false;  // sends the format mode's byte
        DriverService service;
        CommandDictionary commands;
    };

    // `owner` is the dialog the re-detection after the reboot reopens.
    DiskFormat(Camera camera, FormatMode mode, Redetection::Owner owner);

    // The steps up to the format command, `password` checked first when the
    // camera is encrypted: `formatting` once the command went out.
    Result formatDisk(const std::string& password);
    // Asks the camera for its format state until it reports it done or the
    // wait gives up, then ends the format. The reboot is currentCmdDic's and
    // its re-detection waits for currentUID, as the caller set them.
    Result waitFormatFinish();

    // Whether a camera of this model is rebooted once formatted; the others
    // come back formatted by themselves.
    static bool rebootsAfterFormat(const std::string& model);

private:
    Result formatFinished(bool success);

    Camera camera_;
    const FormatMode mode_;
    const Redetection::Owner owner_;
};
