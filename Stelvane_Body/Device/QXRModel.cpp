/*
 * Looks the camera up by its serial at each call instead of holding its record; without a record
 * there is no card error.
 */
#include "Stelvane_Body/Device/QXRModel.h"

#include "Stelvane_Body/Device/Global_Var.h"

bool QXRModel::isSDCardError() const {
    return SNBSD2DevicePar().read([&](const DeviceParameterMap& records) {
        auto found = records.find(SN);
        return found != records.end() && found->second->isSDCardError;
    });
}

std::shared_ptr<DiskDriver_Parameter> QXRModel::parameters() const { return parametersForKey(SN); }
