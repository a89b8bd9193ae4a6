#include "Stelvane_Body/Device/USBEventManager.h"

USBEventManager& USBEventManager::shared() {
    static auto* manager = new USBEventManager();  // outlives every worker
    return *manager;
}
