#pragma once

#include "Stelvane_Body/Device/DiskDriver_Parameter.h"
#include "CameraProtocol/QXRCommand.h"

#include <memory>
#include <optional>
#include <string>

class NSImage;

// What the status page asks of one registered camera. A value, but its
// record is the shared one, so changes made in place are seen through it.
class StatusModel {
public:
    // The camera registered under `key` with its command dictionary; absent
    // without a record, a model name, or that command set in the cache.
    static std::optional<StatusModel> init(const std::string& key);

    const std::shared_ptr<DiskDriver_Parameter>& parameters() const { return parameters_; }
    const CommandDictionary& commands() const { return commands_; }

    // The unique id upper-cased, as the camera's driver service and disk know it ("" without one).
    std::string serial() const;
    // The model name ("" when none); also kept as currentModelName (main thread).
    std::string modelName() const;
    // The model's family, "Not Support" for a model outside the table.
    std::string modelFamily() const;
    // The newest firmware the cloud knows for the model ("" for none); may
    // block for one cloud request.
    std::string latestFirmwareVersion() const;
    // The firmware version as shown (raw text kept as currentFWVersion), or
    // the request to update when the camera gave none.
    std::string firmwareVersion() const;
    // True without a firmware text and for the customer editions; else asks
    // the cloud (may block). Either way with a firmware text, the release
    // notes are brought up to date in the background as ReleaseNotesRefreshRule
    // says, and releaseNotesDidGet is posted when the copy is current.
    bool isLatestFirmware() const;

private:
    StatusModel(std::shared_ptr<DiskDriver_Parameter> parameters, CommandDictionary commands)
        : parameters_(std::move(parameters)), commands_(std::move(commands)) {}

    std::shared_ptr<DiskDriver_Parameter> parameters_;
    CommandDictionary commands_;
};

// The product picture of a model family; null for another family or a missing asset.
std::shared_ptr<const NSImage> statusProductImage(const std::string& family);
