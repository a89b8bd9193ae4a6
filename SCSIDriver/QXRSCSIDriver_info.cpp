/*
 * Describes the driver for loading: one property table that pairs the driver class with its
 * provider class and user client class, together with the metaclasses of the driver and the user
 * client.
 */
#include "SCSIDriver/QXRSCSIDriver_info.h"

#include "SCSIDriver/QXRSCSIDriver.h"
#include "SCSIDriver/QXRSCSIDriverUserClient.h"

const KextBundle& QXRSCSIDriverBundle() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const KextBundle bundle{
        kQXRSCSIDriverBundleIdentifier,
        {PropertyTable{
            {"CFBundleIdentifier", kQXRSCSIDriverBundleIdentifier},
            {"IOClass", "com_velmora_driver_QXRSCSIDriver"},
            {"IOProviderClass", "IOSCSIPeripheralDeviceNub"},
            {"Peripheral Device Type", 0},
            // Ahead of the system's own direct-access driver.
            {"IOProbeScore", 20000},
            {"IOUserClientClass", "com_velmora_driver_QXRSCSIDriverUserClient"},
        }},
        {&com_velmora_driver_QXRSCSIDriver::gMetaClass, &com_velmora_driver_QXRSCSIDriverUserClient::gMetaClass},
    };
    return bundle;
}
