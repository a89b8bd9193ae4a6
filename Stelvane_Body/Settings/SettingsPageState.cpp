/*
 * Derives the page's flags from model name, firmware text and settings record, and clears what
 * must not pass from one camera to the next. Schedule and modes persist between calls, so
 * updateFlags alone keeps an earlier camera's values when the new record reports -1; calling
 * forgetCamera before it on a change of camera prevents that.
 */
#include "Stelvane_Body/Settings/SettingsPageState.h"

#include "CameraProtocol/TimeLapseCodec.h"

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

void SettingsPageState::updateFlags(const std::string& modelName, const std::string& firmware,
                                    const sDeviceParam* settings) {
    isKV7454 = contains(modelName, "KV7454");
    isKV7452 = contains(modelName, "KV7452");
    isKV7429 = contains(modelName, "KV7429");
    // Plain string order, as the firmware texts have always been compared.
    canSwitchAutoModeOrPowerSavingMode = (isKV7454 && firmware > "1.0.0") || isKV7452;
    isKPA = contains(firmware, "I0919");
    isMRT = contains(firmware, "I0823");
    if (!settings) {
        resolutionIndex = -1;
        eisIndex = -1;
        isEISOn = false;
        isPowerManagementOn = false;
        return;
    }
    resolutionIndex = static_cast<int>(settings->RESOLUTION);
    eisIndex = static_cast<int>(settings->EIS);
    if (settings->TIME_LAPSE != -1) timeLapseSettingModel = decodeTimeLapseSetting(settings->TIME_LAPSE);
    isEISOn = settings->EIS == 1;
    isPowerManagementOn = settings->POWER_MANAGEMENT == 1;
    // Both modes are taken together or not at all, so a fresh value is not paired with an older
    // one.
    if (settings->AUTOMODE != -1 && settings->POWERSAVINGMODE != -1) {
        isAutoModeOn = settings->AUTOMODE == 1;
        isPowerSavingModeOn = settings->POWERSAVINGMODE == 1;
    }
}

void SettingsPageState::forgetCamera() {
    timeLapseSettingModel.reset();
    isAutoModeOn.reset();
    isPowerSavingModeOn.reset();
    micIndex = -1;
    videoStampIndex = -1;
}
