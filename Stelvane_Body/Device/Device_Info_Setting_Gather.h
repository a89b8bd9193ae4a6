#pragma once

#include "Platform/IOKit/IOKitLib.h"
#include "Stelvane_Body/Device/DiskDriver_Parameter.h"
#include "CameraProtocol/QXRCommand.h"

#include <memory>
#include <string>

// Identifies the camera behind the driver service and reads its card state,
// label, lock, encryption and settings into a new record, writing its
// device-side configuration file at the end. Always a record, filled as far as
// the gathering got; `success` ends as the outcome of the last command sent,
// or false where the camera has no command set or no label. A command the
// camera never reports finished ends the gathering there, with success false
// and a console line. Main thread; a card error opens the disk-format dialog
// later on the main queue.
std::shared_ptr<DiskDriver_Parameter> Device_Info_Setting_Gather(io_service_t service, bool& success);

// The 40 settings, each read with "QXR_" + its name when the dictionary has
// it; like the label, read until a command times out.
std::shared_ptr<sDeviceParam> readDeviceSettings(io_service_t service, const CommandDictionary& commands,
                                                 bool& success);
// The label by the first label command the dictionary has; "" without one.
std::string readUserLabel(io_service_t service, const CommandDictionary& commands, bool& success);

// For a record with a card error, opens the disk-format dialog for that
// camera, titled with the card-error message. Main thread.
void showSDCardErrorFormatDialog(const std::shared_ptr<DiskDriver_Parameter>& record,
                                 const CommandDictionary& commands);
