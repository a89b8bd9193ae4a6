/*
 * Runs the life cycle of services: registration, driver matching, opening by clients and
 * termination. Registering puts a service in a global list, tells observers and then tries the
 * catalogue's personalities until one driver starts. Terminating marks a whole subtree inactive
 * first, then warns it from the top down and stops and detaches it from the bottom up. The
 * topology lock guards the links, the registered list and the registered flags; observers and
 * driver callbacks run outside it because they may use the registry themselves.
 */
#include "Platform/Kernel/IOService.h"

#include "Platform/Kernel/IOCatalogue.h"
#include "Platform/Kernel/IOUserClient.h"

#include <algorithm>
#include <map>
#include <memory>

OSDefineMetaClassAndStructors(IOService, IORegistryEntry)

namespace {

// Registered services in registration order, each holding a reference; under topologyMutex().
std::vector<IOService*>& registeredServices() {
    static auto* services = new std::vector<IOService*>();
    return *services;
}

// Ids grow with each addition, so walking the map calls observers in the order they were added.
// Shared pointers keep an observer alive while a notification is still using it.
struct Observers {
    std::mutex mutex;
    std::map<IOService::ObserverId, std::shared_ptr<IOService::Observer>> byId;
    IOService::ObserverId next = 1;
};

Observers& observers() {
    static auto* o = new Observers();
    return *o;
}

}  // namespace

// Returning this accepts the provider; startCandidate takes any other result as a refusal.
IOService* IOService::probe(IOService*, SInt32*) { return this; }

bool IOService::start(IOService*) { return true; }

void IOService::stop(IOService*) {}

bool IOService::attach(IOService* provider) { return attachToParent(provider); }

void IOService::detach(IOService* provider) { detachFromParent(provider); }

IOService* IOService::getProvider() const {
    const auto providers = serviceProviders();
    // The first service attached to counts as the provider, even when there are several.
    return providers.empty() ? nullptr : providers.front();
}

std::vector<IOService*> IOService::serviceProviders() const {
    std::vector<IOService*> providers;
    std::lock_guard lock(topologyMutex());
    for (auto* parent : parentsLocked()) {
        // Parents that are not services, such as the registry root, are left out. The pointers are
        // not retained, so they rely on the links staying in place.
        if (auto* service = OSDynamicCast(IOService, parent)) providers.push_back(service);
    }
    return providers;
}

void IOService::registerService(IOOptionBits) {
    {
        std::lock_guard lock(topologyMutex());
        // Checked under the lock that termination uses to clear the list, so a service can't slip
        // in after it has been removed. A repeated registration does nothing.
        if (registered_ || isInactive()) return;
        registered_ = true;
        // This reference belongs to the list and is released when the service is terminated.
        retain();
        registeredServices().push_back(this);
    }
    // Observers hear of the service before this call starts a driver on it. The topology lock is
    // already free, since attaching a driver takes it again.
    notify(Event::Published, *this);
    startMatching();
}

bool IOService::isRegistered() const {
    std::lock_guard lock(topologyMutex());
    return registered_;
}

// Each criterion in the table must hold, and absent ones are skipped, so an empty table leaves the
// decision to matchPropertyTable alone.
bool IOService::passesMatching(const PropertyTable& matching) const {
    auto value = [&](std::string_view key) -> const PropertyValue* {
        auto found = matching.find(key);
        return found == matching.end() ? nullptr : &found->second;
    };
    if (const auto* className = value("IOProviderClass")) {
        // A criterion whose value has the wrong type fails the match instead of being ignored.
        if (!className->string() || !getMetaClass()->conformsTo(*className->string())) return false;
    }
    if (const auto* name = value("IONameMatch")) {
        if (!name->string() || *name->string() != getName()) return false;
    }
    if (const auto* properties = value("IOPropertyMatch")) {
        if (!properties->map()) return false;
        for (const auto& [key, expected] : *properties->map()) {
            // A property the service lacks comes back as nullopt, which equals no expected value.
            if (getProperty(key) != expected) return false;
        }
    }
    return matchPropertyTable(matching);
}

bool IOService::matchPropertyTable(const PropertyTable&) const { return true; }

void IOService::startMatching() {
    // Held through the whole attempt, so two threads can't each start a driver on this service.
    std::lock_guard lock(matchingMutex_);
    if (driverMatched_ || isInactive()) return;
    // Candidates come best score first, and the first that starts ends the search. If all fail,
    // driverMatched_ stays false and a later call can try again, for instance with a newly added
    // bundle.
    for (const auto& personality : IOCatalogue::shared().driversMatching(*this)) {
        if (startCandidate(personality)) {
            driverMatched_ = true;
            return;
        }
    }
}

bool IOService::startCandidate(const PropertyTable& personality) {
    auto className = personality.find("IOClass");
    if (className == personality.end() || !className->second.string()) return false;
    OSObject* object = OSMetaClass::allocClassWithName(*className->second.string());
    if (!object) return false;
    // Takes over the reference from the allocation. Once attached, the driver is also held by the
    // registry link, which keeps it alive when this pointer goes out of scope.
    OSSharedPtr<IOService> driver(OSDynamicCast(IOService, object), OSNoRetain);
    if (!driver) {
        // The failed cast left driver empty, so the object has to be released by hand.
        object->release();
        return false;
    }
    // The personality becomes the driver's property table before probe and start can ask for it.
    if (!driver->init(&personality) || !driver->attach(this)) return false;
    // Probe may change the score, but the order of the candidates is already settled, so only the
    // returned pointer matters here.
    SInt32 score = static_cast<SInt32>(IOCatalogue::probeScore(personality));
    if (driver->probe(this, &score) != driver.get()) {
        driver->detach(this);
        return false;
    }
    if (!driver->start(this)) {
        // Undoes the attachment, so a refused driver leaves no link behind and is freed with its
        // last reference.
        driver->detach(this);
        return false;
    }
    // Marks that start succeeded; terminate calls stop only on services that carry this mark.
    driver->started_ = true;
    return true;
}

bool IOService::attachAndStart(IOService* provider) {
    if (!attach(provider)) return false;
    if (!start(provider)) {
        detach(provider);
        return false;
    }
    started_ = true;
    return true;
}

IOReturn IOService::newUserClient(task_t owningTask, void* securityID, UInt32 type, IOUserClient** handler) {
    if (isInactive()) return kIOReturnNoDevice;
    auto className = getProperty("IOUserClientClass");
    // The service names its client class in its own properties. A missing name, a value that isn't
    // a string and an unknown class all end as unsupported.
    OSObject* object = className && className->string() ? OSMetaClass::allocClassWithName(*className->string()) : nullptr;
    if (!object) return kIOReturnUnsupported;
    auto* client = OSDynamicCast(IOUserClient, object);
    if (!client) {
        object->release();
        return kIOReturnUnsupported;
    }
    if (!client->initWithTask(owningTask, securityID, type)) {
        client->release();
        return kIOReturnNotPermitted;
    }
    // From here on the provider link holds a reference too; the one from the allocation passes to
    // the caller through handler, which is written only on success.
    if (!client->attachAndStart(this)) {
        client->release();
        return kIOReturnError;
    }
    *handler = client;
    return kIOReturnSuccess;
}

bool IOService::open(IOService* forClient, IOOptionBits options, void* arg) {
    if (isInactive()) return false;
    std::lock_guard lock(openMutex_);
    // The handle methods run with openMutex_ held, so an override must not call open, close or
    // isOpen on the same service.
    return handleOpen(forClient, options, arg);
}

void IOService::close(IOService* forClient, IOOptionBits options) {
    std::lock_guard lock(openMutex_);
    // A close from a client that doesn't have the service open is ignored.
    if (handleIsOpen(forClient)) handleClose(forClient, options);
}

bool IOService::isOpen(const IOService* forClient) const {
    std::lock_guard lock(openMutex_);
    return handleIsOpen(forClient);
}

bool IOService::handleOpen(IOService* forClient, IOOptionBits, void*) {
    // Access is exclusive: even the current opener is refused a second time.
    if (opener_) return false;
    opener_ = forClient;
    return true;
}

void IOService::handleClose(IOService* forClient, IOOptionBits) {
    if (opener_ == forClient) opener_ = nullptr;
}

bool IOService::handleIsOpen(const IOService* forClient) const {
    // Null asks whether anyone has the service open.
    return forClient ? opener_ == forClient : opener_ != nullptr;
}

// This service and every client all of whose providers are going, top-down;
// each is made inactive and leaves the registered list.
std::vector<OSSharedPtr<IOService>> IOService::collectTerminationVictims() {
    std::vector<OSSharedPtr<IOService>> victims;
    std::vector<IOService*> unregistered;
    {
        std::lock_guard lock(topologyMutex());
        // The exchange lets one caller through; a second termination gets an empty list and
        // terminate returns false.
        if (inactive_.exchange(true)) return victims;
        victims.emplace_back(this, OSRetain);
        // Indexed because the list grows while it is walked, which could invalidate iterators.
        // Each victim's clients join at the end, so the result runs from providers to clients.
        for (std::size_t i = 0; i < victims.size(); ++i) {
            for (auto* child : victims[i]->childrenLocked()) {
                auto* client = OSDynamicCast(IOService, child);
                if (!client || client->isInactive()) continue;
                // Suppose A has clients B and C, and D is attached to both. Scanning A marks B and
                // C, so D is collected when B is scanned. Had C another provider that stays
                // active, C and therefore D would survive. A parent that is not a service counts
                // as staying.
                const bool orphaned = std::ranges::all_of(client->parentsLocked(), [](IORegistryEntry* parent) {
                    auto* provider = OSDynamicCast(IOService, parent);
                    return provider && provider->isInactive();
                });
                if (!orphaned) continue;
                client->inactive_ = true;
                victims.emplace_back(client, OSRetain);
            }
        }
        for (const auto& victim : victims) {
            if (!victim->registered_) continue;
            victim->registered_ = false;
            std::erase(registeredServices(), victim.get());
            unregistered.push_back(victim.get());
        }
    }
    for (auto* service : unregistered) {
        // Sent after the lock is released, so observers can query the registry. The victims list
        // still holds each service, so giving up the registration reference below doesn't free it.
        notify(Event::Terminated, *service);
        service->release();
    }
    return victims;
}

bool IOService::terminate(IOOptionBits options) {
    auto victims = collectTerminationVictims();
    if (victims.empty()) return false;
    // The providers going with a client; the service asked to terminate keeps its own.
    auto terminatingProviders = [&](IOService& client) {
        std::vector<IOService*> providers;
        // So when a driver is terminated, its disk gets willTerminate and didTerminate for the
        // driver, while the driver itself gets neither.
        if (&client == this) return providers;
        for (auto* provider : client.serviceProviders()) {
            if (provider->isInactive()) providers.push_back(provider);
        }
        return providers;
    };
    // The warning reaches every victim before any is stopped, which lets blocked work such as a
    // running SCSI task end first.
    for (const auto& victim : victims) {
        for (auto* provider : terminatingProviders(*victim)) victim->willTerminate(provider, options);
    }
    // In reverse, so clients are stopped and detached while their providers are still in place.
    for (auto it = victims.rbegin(); it != victims.rend(); ++it) {
        const auto& victim = *it;
        for (auto* provider : terminatingProviders(*victim)) {
            bool defer = false;
            victim->didTerminate(provider, options, &defer);
        }
        // Cleared as it is read, so stop isn't repeated and is skipped for a service that was
        // never started, such as a nub that was only attached and registered.
        if (std::exchange(victim->started_, false)) {
            for (auto* provider : victim->serviceProviders()) victim->stop(provider);
        }
        // Has to follow stop, because it removes the links from which the providers are found.
        victim->finalize(options);
    }
    return true;
}

bool IOService::willTerminate(IOService*, IOOptionBits) { return true; }

bool IOService::didTerminate(IOService*, IOOptionBits, bool* defer) {
    if (defer) *defer = false;
    return true;
}

bool IOService::finalize(IOOptionBits) {
    // Walks a retained copy, since detaching changes the parent list and may drop the last other
    // reference to a parent.
    for (const auto& parent : getParents()) {
        if (auto* provider = OSDynamicCast(IOService, parent.get())) {
            detach(provider);
        } else {
            detachFromParent(parent.get());
        }
    }
    return true;
}

std::vector<OSSharedPtr<IOService>> IOService::getMatchingServices(const PropertyTable& matching) {
    std::vector<OSSharedPtr<IOService>> candidates;
    {
        std::lock_guard lock(topologyMutex());
        // Retained under the lock and filtered after it, because matching may run overrides that
        // take the topology lock. Results keep registration order.
        for (auto* service : registeredServices()) candidates.emplace_back(service, OSRetain);
    }
    std::erase_if(candidates, [&](const auto& s) { return s->isInactive() || !s->passesMatching(matching); });
    return candidates;
}

IOService::ObserverId IOService::addObserver(Observer observer) {
    std::lock_guard lock(observers().mutex);
    // Ids start at 1 and are not handed out again after a removal.
    ObserverId id = observers().next++;
    observers().byId.emplace(id, std::make_shared<Observer>(std::move(observer)));
    return id;
}

void IOService::removeObserver(ObserverId id) {
    std::lock_guard lock(observers().mutex);
    // A notification that has already copied its targets may still call this observer once more.
    observers().byId.erase(id);
}

void IOService::notify(Event event, IOService& service) {
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard lock(observers().mutex);
        // Copied so that observers run without the lock and may add or remove observers
        // themselves. One added during the round waits for the next event.
        for (const auto& [id, observer] : observers().byId) targets.push_back(observer);
    }
    for (const auto& observer : targets) (*observer)(event, service);
}
