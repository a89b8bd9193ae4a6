/*
 * Finds a camera's driver service in the I/O registry by serial and follows it to the BSD name and
 * mounted volume of its disk. mountedOf searches from a service in hand; mounted looks the service
 * up first, and volumePath and devicePath each return one half of its result. Only volumePath also
 * records the device path in the model list, which is touched on the main thread.
 */
#include "Stelvane_Body/Device/DeviceInfoManager.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Device/QXRTransport.h"

#include <algorithm>

namespace {

constexpr const char* kSerialNumberKey = "USB Serial Number";

// The first model whose serial the text names takes the device path.
void recordMountPoint(const std::string& serial, const std::string& devicePath) {
    // Captures copies, because the queued call can run after the caller's strings are gone.
    auto record = [serial, devicePath] {
        auto& models = deviceModelList();
        std::vector<std::string> serials;
        for (const auto& model : models) serials.push_back(model->SN);
        if (auto chosen = DeviceInfoManager::chooseSerial(serials, serial)) models[*chosen]->mountPoint = devicePath;
    };
    // On the main thread the mount point is set before volumePath returns; from another thread it
    // follows later.
    if (MainLoop::isMainThread()) {
        record();
    } else {
        DispatchQueue::main().async(record);
    }
}

}  // namespace

DeviceInfoManager& deviceInfoManager() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static auto* manager = new DeviceInfoManager();
    return *manager;
}

std::optional<std::size_t> DeviceInfoManager::chooseSerial(const std::vector<std::string>& serials,
                                                            std::string_view text) {
    // Every string contains the empty text, so without this check a lone camera would match it.
    if (text.empty()) return std::nullopt;
    // Equality goes first: among "AB12" and "AB123", the text "AB12" gives 0 although both contain
    // it. "B123" gives 1 as the only containing one, and "AB1" gives none.
    if (auto equal = std::ranges::find(serials, text); equal != serials.end()) return equal - serials.begin();
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < serials.size(); ++i) {
        if (serials[i].find(text) == std::string::npos) continue;
        if (chosen) {
            Log::line("Several cameras match serial " + std::string(text) + "; none is chosen");
            return std::nullopt;
        }
        chosen = i;
    }
    return chosen;
}

io_service_t DeviceInfoManager::findDriverService(const std::string& serial) const {
    io_iterator_t iterator = 0;
    // The call consumes the matching dictionary, so it is not released here.
    if (IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching(kQXRDriverClassName), &iterator) != KERN_SUCCESS)
        return 0;
    std::vector<DriverService> services;
    std::vector<std::string> serials;
    while (io_service_t service = IOIteratorNext(iterator)) {
        services.emplace_back(service);
        // A service without a serial still takes a place, keeping both vectors' positions in step;
        // its empty entry matches no search text.
        serials.push_back(registryProperty(service, kSerialNumberKey).value_or(""));
    }
    IOObjectRelease(iterator);
    const auto chosen = chooseSerial(serials, serial);
    // release() takes the chosen service out of its wrapper, leaving the handle to the caller.
    return chosen ? services[*chosen].release() : 0;
}

std::optional<std::string> DeviceInfoManager::registryProperty(io_registry_entry_t service,
                                                               const std::string& key) const {
    IOOptionBits options = kIORegistryIterateRecursively;
    // The comparison ignores case only to choose the search direction; the lookup uses the key as
    // given.
    if (UnicodeText::uppercased(key) == "USB SERIAL NUMBER") options |= kIORegistryIterateParents;
    auto value = IORegistryEntrySearchCFProperty(service, kIOServicePlane, key.c_str(), options);
    if (!value || !value->string()) return std::nullopt;
    return *value->string();
}

// Each try searches the registry afresh: the first partition, then the whole disk.
std::optional<DeviceInfoManager::Mounted> DeviceInfoManager::mounted(const std::string& serial, int depth) const {
    const DriverService service = DriverService::find(serial);
    if (!service) return std::nullopt;
    return mountedOf(service.get(), depth);
}

std::optional<DeviceInfoManager::Mounted> DeviceInfoManager::mountedOf(io_registry_entry_t service, int depth) const {
    const auto bsdName = registryProperty(service, "BSD Name");
    if (!bsdName) return std::nullopt;
    // With "disk4", depth 0 tries /dev/disk4s1 and then /dev/disk4, depth 1 tries only /dev/disk4,
    // and depth 2 tries nothing.
    for (; depth < 2; ++depth) {
        const std::string device = "/dev/" + *bsdName + (depth == 1 ? "" : "s1");
        char volume[128] = {};
        if (volumePathForBSDName(device.c_str(), volume)) return Mounted{device, volume};
    }
    return std::nullopt;
}

std::optional<std::string> DeviceInfoManager::volumePathOfService(io_registry_entry_t service) const {
    auto found = mountedOf(service, 0);
    if (!found) return std::nullopt;
    return found->volumePath;
}

std::optional<std::string> DeviceInfoManager::volumePath(const std::string& serial, int depth) const {
    auto found = mounted(serial, depth);
    if (!found) return std::nullopt;
    // Reached only on success, so a failed search leaves an earlier mount point in place.
    recordMountPoint(serial, found->devicePath);
    return found->volumePath;
}

std::optional<std::string> DeviceInfoManager::devicePath(const std::string& serial, int depth) const {
    auto found = mounted(serial, depth);
    if (!found) return std::nullopt;
    return found->devicePath;
}
