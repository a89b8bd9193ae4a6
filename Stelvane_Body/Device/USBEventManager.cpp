/*
 * Keeps the camera registries in step with the driver services: a match gathers the camera and
 * enters it in trDevice, SNBSD2DevicePar and PlugInDeviceCnt, and a termination takes it out of
 * all three. An entry is found by its serial, or by its BSD name when it carries the placeholder
 * serial. For a camera found by serial, or by the lack of one, a running format or upgrade holds
 * the removal back, and removeIfDeparted makes up for it later. Removals change the other two
 * registries from inside the change of trDevice, which fixes the order in which the guards are
 * taken.
 */
#include "Stelvane_Body/Device/USBEventManager.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Stelvane_Body/Device/AnalyticsEvents.h"
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"
#include "Stelvane_Body/Device/DriverService.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "Stelvane_Body/Device/QXRTransport.h"

#include <algorithm>
#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

// The deadline ends a round long before this count does: with lookups at 0, 50, 100 and so on up
// to 1000 ms, a round makes at most 21.
constexpr int kLookupsPerRound = 1'000'000;
// A round keeps the main thread for a second at most, looking twenty times a second.
constexpr Duration kRoundTime = 1s;
constexpr Duration kLookupPause = 50ms;
constexpr std::size_t kLongestText = 29;

const char* kUSBSerialNumberKey = "USB Serial Number";

std::string described(const std::optional<PropertyValue>& value) { return value ? value->description() : "nil"; }

std::string described(const std::optional<bool>& flag) { return flag ? (*flag ? "true" : "false") : "nil"; }

// The name is set only when the value passed shortASCIIText; lastValue keeps whatever the registry
// gave last, so that a rejected value can still be logged.
struct Lookup {
    std::optional<std::string> name;
    std::optional<PropertyValue> lastValue;
};

Lookup lookUpBSDName(io_object_t object, int attempts) {
    Lookup lookup;
    auto& clock = Clock::shared();
    const auto deadline = clock.now() + kRoundTime;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        lookup.lastValue =
            IORegistryEntrySearchCFProperty(object, kIOServicePlane, "BSD Name", kIORegistryIterateRecursively);
        if (auto name = USBEventManager::shortASCIIText(lookup.lastValue)) {
            Log::line("index = " + std::to_string(attempt) + ", Device file path0: " + *name);
            lookup.name = std::move(name);
            return lookup;
        }
        // Tested before the pause, so a round does not begin a sleep that would end past its
        // deadline, and a single attempt never sleeps at all.
        if (attempt == attempts || clock.now() + kLookupPause > deadline) break;
        clock.sleepFor(kLookupPause);
    }
    return lookup;
}

// Every driver service of the camera driver with its serial (absent when it has none readable).
void forEachDriverService(const std::function<void(io_service_t, const std::optional<std::string>&)>& visit) {
    // When the query fails nothing is visited, and the lists built from the visits come back
    // empty.
    io_iterator_t iterator = 0;
    if (IOServiceGetMatchingServices(kIOMainPortDefault, IOServiceMatching(kQXRDriverClassName), &iterator) !=
        KERN_SUCCESS)
        return;
    // The wrapper lives for one pass of the loop, so a visitor should use the handle only during
    // its call.
    while (const DriverService service{IOIteratorNext(iterator)})
        visit(service.get(), USBEventManager::shortASCIIText(USBEventManager::serialNumberValue(service.get())));
    IOObjectRelease(iterator);
}

// An absent flag counts as not blocking; it is kept apart from false only so that the log can
// print "nil".
struct BlockFlags {
    std::optional<bool> isFormatBlock;
    std::optional<bool> isFWUpgradeBlock;

    // A format or a firmware upgrade is making the camera re-enumerate.
    bool keep() const { return isFormatBlock.value_or(false) || isFWUpgradeBlock.value_or(false); }
};

// An entry without a record yields two absent flags and so does not hold up its own removal.
BlockFlags blockFlags(const TrDeviceEntry& entry) {
    const auto record = parametersForKey(entry.key());
    if (!record) return {};
    return readFields(*record,
                      [](const DiskDriver_Parameter& r) { return BlockFlags{r.isFormatBlock, r.isFWUpgradeBlock}; });
}

// Gives a position rather than an iterator, because removeEntry takes an index and the log prints
// one.
template <class Predicate>
std::optional<std::size_t> firstEntry(const std::vector<TrDeviceEntry>& entries, Predicate matches) {
    const auto found = std::ranges::find_if(entries, matches);
    if (found == entries.end()) return std::nullopt;
    return static_cast<std::size_t>(found - entries.begin());
}

std::string positionText(const std::optional<std::size_t>& position) {
    return position ? std::to_string(*position) : "-1";
}

// With trDevice_Block held: the record, the entry, the count, then the
// indexes of the cameras registered after it.
void removeEntry(std::vector<TrDeviceEntry>& entries, std::size_t position) {
    // A copy, because the key and the index are still needed after the erase below has destroyed
    // the entry.
    const TrDeviceEntry removed = entries[position];
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records.erase(removed.key()); });
    postStatusDidGet();
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
    PlugInDeviceCnt().change([](int& count) {
        if (count > 0) --count;
    });
    // Closes the gap in the numbering: with indexes 0, 1 and 2, removing 1 turns 2 into 1 and
    // leaves 0 alone.
    for (auto& entry : entries) {
        if (entry.index > removed.index) --entry.index;
    }
}

// A placeholder-serial camera goes by its BSD name, or, when the departing
// device has none any more, as the one whose name no such service still has.
void removePlaceholderCamera(io_object_t object) {
    // Both lookups are done before trDevice is taken, since each round may last a second and the
    // registry would be held all that time.
    const std::string bsdName = USBEventManager::getBSDName(object);
    Log::line("Device BSD Name = " + bsdName);
    const auto present = bsdName.empty() ? USBEventManager::placeholderSerialBSDNames() : std::vector<std::string>();
    const auto departed = [&](const TrDeviceEntry& e) {
        if (!bsdName.empty()) return e.bsdName == bsdName;
        // Entries without a BSD name are passed over: they belong to cameras found by serial, are
        // missing from the list of names, and would otherwise look departed.
        return !e.bsdName.empty() && std::ranges::find(present, e.bsdName) == present.end();
    };
    trDevice().change([&](std::vector<TrDeviceEntry>& entries) {
        if (auto position = firstEntry(entries, departed)) removeEntry(entries, *position);
    });
}

void removeCameraWithSerial(const std::string& serial) {
    trDevice().change([&](std::vector<TrDeviceEntry>& entries) {
        // The empty BSD name limits the search to cameras that are keyed by serial alone.
        const auto position =
            firstEntry(entries, [&](const TrDeviceEntry& e) { return e.serial == serial && e.bsdName.empty(); });
        // Without a matching entry both flags stay absent, nothing is removed, and the position is
        // logged as -1.
        const BlockFlags flags = position ? blockFlags(entries[*position]) : BlockFlags{};
        Log::line("isFormatBlock = " + described(flags.isFormatBlock));
        Log::line("isFWUpgradeBlock = " + described(flags.isFWUpgradeBlock));
        if (flags.keep()) {
            Log::line("No delete = " + serial);
            return;
        }
        if (position) removeEntry(entries, *position);
        Log::line("deletedIndex = " + positionText(position));
    });
}

// A camera without a serial goes as the first such entry whose serial no driver service has any more.
void removeCameraWithoutSerial() {
    // Collected before trDevice is taken. Services without a readable serial appear as "", so an
    // entry with an empty serial counts as present while one such service remains.
    const auto present = USBEventManager::driverServiceSerialNumbers();
    trDevice().change([&](std::vector<TrDeviceEntry>& entries) {
        const auto position = firstEntry(entries, [&](const TrDeviceEntry& e) {
            return e.bsdName.empty() && std::ranges::find(present, e.serial) == present.end();
        });
        Log::line("no serial deletedIndex = " + positionText(position));
        if (!position) return;
        if (blockFlags(entries[*position]).keep()) {
            Log::line("No delete = ");
            return;
        }
        removeEntry(entries, *position);
    });
}

}  // namespace

USBEventManager& USBEventManager::shared() {
    static auto* manager = new USBEventManager();  // outlives every worker
    return *manager;
}

// The change date is stamped before anything can fail, so even a camera that is then left out
// counts as a recent change when USBWatcherHandler judges a quick removal.
void USBEventManager::handleMatchEvent(io_service_t service, int deviceIndex, const std::string& serial) {
    Log::line("Match event serial number = " + serial);
    lastDeviceChangeDate() = Clock::shared().now();
    // The local object's destructor lowers the flag again on every way out, the early returns
    // included.
    isDeviceAdding = true;
    struct AddingEnds {
        ~AddingEnds() { isDeviceAdding = false; }
    } addingEnds;

    std::string bsdName;
    if (serial == kPlaceholderSerial) {
        // A round lasts about a second, so a name that never shows costs some ten seconds before
        // the camera is given up.
        for (int round = 0; round < kBSDNameRounds && bsdName.empty(); ++round) bsdName = getBSDName(service);
        if (bsdName.empty()) return;
        Log::line("Device BSD Name = " + bsdName);
    }
    const TrDeviceEntry entry{serial, bsdName, deviceIndex};
    // A camera whose record was kept through a format or upgrade ends here when it comes back: no
    // second entry is made and the count stays as it is.
    if (parametersForKey(entry.key())) {
        Log::line("No add = " + serial);
        return;
    }
    bool success = false;
    // Gathering comes before any registry is changed, so a failure leaves no half-registered
    // camera behind.
    const auto record = Device_Info_Setting_Gather(service, success);
    if (!success) return;

    trDevice().change([&](std::vector<TrDeviceEntry>& entries) { entries.push_back(entry); });
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[entry.key()] = record; });
    postStatusDidGet();
    PlugInDeviceCnt().change([](int& count) { ++count; });
    const auto model = readFields(*record, [](const DiskDriver_Parameter& r) { return r.ModelName.value_or(""); });
    AnalyticsEvents::shared()->sendEvent("Device", {{"action", model}});
}

// The serial decides how the entry is found: the placeholder goes by BSD name, any other text by
// the serial itself, and an empty one by comparing the entries with the services still present.
void USBEventManager::handleTerminateEvent(io_object_t object, const std::string& serial) {
    resetSettingsTab = true;
    Log::line("Teriminate event serial number = " + serial);
    if (serial == kPlaceholderSerial) {
        removePlaceholderCamera(object);
    } else if (!serial.empty()) {
        removeCameraWithSerial(serial);
    } else {
        removeCameraWithoutSerial();
    }
}

void USBEventManager::removeIfDeparted(const std::string& key) {
    // Works on a copy so that the slow service lookups run without trDevice held.
    const auto entries = trDevice().copy();
    const auto kept = std::ranges::find_if(entries, [&](const TrDeviceEntry& e) { return e.key() == key; });
    if (kept == entries.end()) return;
    const auto present = kept->bsdName.empty() ? driverServiceSerialNumbers() : placeholderSerialBSDNames();
    if (std::ranges::find(present, kept->bsdName.empty() ? kept->serial : kept->bsdName) != present.end()) return;
    trDevice().change([&](std::vector<TrDeviceEntry>& current) {
        // Searched afresh, because entries may have moved or gone since the copy was taken; the
        // flags are read again for the same reason.
        const auto position = firstEntry(current, [&](const TrDeviceEntry& e) { return e.key() == key; });
        if (!position || blockFlags(current[*position]).keep()) return;
        removeEntry(current, *position);
        Log::line("departed deletedIndex = " + positionText(position));
    });
}

std::string USBEventManager::getBSDName(io_object_t object) {
    Log::line("[Debug] USBEventManager getBSDName start");
    const Lookup lookup = lookUpBSDName(object, kLookupsPerRound);
    Log::breadcrumb("USBEventManager getBSDName bsdName: " + described(lookup.lastValue));
    return lookup.name.value_or("");
}

std::optional<std::string> USBEventManager::searchBSDName(io_object_t object, int attempts) {
    return lookUpBSDName(object, attempts).name;
}

// A service whose name does not show within its round still adds an entry, "", so the list can
// hold empty strings.
std::vector<std::string> USBEventManager::placeholderSerialBSDNames() {
    std::vector<std::string> names;
    forEachDriverService([&](io_service_t service, const std::optional<std::string>& serial) {
        if (serial == kPlaceholderSerial) names.push_back(getBSDName(service));
    });
    return names;
}

std::vector<std::string> USBEventManager::driverServiceSerialNumbers() {
    std::vector<std::string> serials;
    forEachDriverService([&](io_service_t, const std::optional<std::string>& serial) {
        // An absent serial compares unequal to the placeholder, so such a service is listed as ""
        // and not skipped.
        if (serial != kPlaceholderSerial) serials.push_back(serial.value_or(""));
    });
    return serials;
}

// The parents flag turns the recursive search upward, whereas the BSD name is searched for
// downward from the object.
std::optional<PropertyValue> USBEventManager::serialNumberValue(io_object_t object) {
    return IORegistryEntrySearchCFProperty(object, kIOServicePlane, kUSBSerialNumberKey,
                                           kIORegistryIterateRecursively | kIORegistryIterateParents);
}

std::optional<std::string> USBEventManager::shortASCIIText(const std::optional<PropertyValue>& value) {
    const std::string* text = value ? value->string() : nullptr;
    if (!text || text->size() > kLongestText) return std::nullopt;
    // Taking each byte as unsigned matters: as a signed char, a byte of 0x80 or more would be
    // negative and pass the test. Once all are ASCII, the byte count checked above equals the
    // number of characters.
    if (!std::ranges::all_of(*text, [](unsigned char c) { return c < 0x80; })) return std::nullopt;
    return *text;
}
