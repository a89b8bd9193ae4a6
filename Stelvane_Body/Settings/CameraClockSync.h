#pragma once

#include "Platform/Foundation/NSDate.h"
#include "CameraProtocol/QXRCommand.h"
#include "CameraProtocol/ClockTexts.h"

#include <chrono>
#include <string>

// Setting a camera's clock to the computer's local date and time, and reading
// it back, in whichever form the camera's command set offers: a date word then
// a time word (QXR_SYNCDATE, QXR_SYNCTIME), both words in one command
// (QXR_SYNC_DATETIME), or a text of 14 digits (QXR_SYNC_DATETIME_STRING),
// preceded by the computer's UTC offset when the set has QXR_TIME_ZONE. The
// camera is addressed by the given unique id; an empty one addresses none.
// Both block the calling thread through every command and pause.
namespace CameraClockSync {

// The date and time texts of `date` at this offset from UTC.
ClockTexts clockTexts(const NSDate& date, std::chrono::seconds offsetFromUTC);

// "+05:30", "-03:30", "+00:00".
std::string utcOffsetText(std::chrono::seconds offsetFromUTC);
std::string computerUTCOffsetText();

// True when the clock was written. In the text form with a time zone, the
// camera's record under `registryKey` then takes the offset's time zone (-1
// for one the camera does not have), set on the main queue.
bool syncCameraClock(const std::string& uid, const CommandDictionary& cmdDic, const std::string& registryKey);
// "2024/05/01 13:45", or empty when nothing could be read.
std::string readCameraClock(const std::string& uid, const CommandDictionary& cmdDic);

}  // namespace CameraClockSync
