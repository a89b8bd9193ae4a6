#pragma once

#include "Platform/Kernel/IORegistryEntry.h"
#include "Platform/Kernel/IOReturn.h"
#include "Platform/Kernel/Task.h"

#include <atomic>
#include <functional>
#include <mutex>

class IOUserClient;

// A registry object with a life: attached to a provider, matched (probe and
// start), published (registerService), opened by one client at a time, and
// terminated together with the clients that depend on it.
class IOService : public IORegistryEntry {
    OSDeclareDefaultStructors(IOService)

public:
    enum class Event { Published, Terminated };
    using Observer = std::function<void(Event, IOService&)>;
    using ObserverId = int;

    virtual IOService* probe(IOService* provider, SInt32* score);
    virtual bool start(IOService* provider);
    virtual void stop(IOService* provider);
    virtual bool attach(IOService* provider);
    virtual void detach(IOService* provider);
    // The first provider, while attached.
    IOService* getProvider() const;

    // Makes the service visible to matching and starts matching drivers on it.
    virtual void registerService(IOOptionBits options = 0);
    bool isRegistered() const;
    bool passesMatching(const PropertyTable& matching) const;
    // The family's own keys of a matching table (the others are ignored).
    virtual bool matchPropertyTable(const PropertyTable& table) const;
    // Runs the loaded personalities that match this service, unless a driver already took it.
    void startMatching();

    bool open(IOService* forClient, IOOptionBits options = 0, void* arg = nullptr);
    void close(IOService* forClient, IOOptionBits options = 0);
    bool isOpen(const IOService* forClient = nullptr) const;

    bool isInactive() const { return inactive_.load(); }
    virtual bool terminate(IOOptionBits options = 0);
    virtual bool willTerminate(IOService* provider, IOOptionBits options);
    virtual bool didTerminate(IOService* provider, IOOptionBits options, bool* defer);
    // Detaches from every parent.
    virtual bool finalize(IOOptionBits options);

    // Makes the client of a user-space connection: the class named by the
    // "IOUserClientClass" property, initialised for the task, attached and started.
    virtual IOReturn newUserClient(task_t owningTask, void* securityID, UInt32 type, IOUserClient** handler);

    // Registered, active services that pass the matching table, in registration order.
    static std::vector<OSSharedPtr<IOService>> getMatchingServices(const PropertyTable& matching);

    // Told on the thread that publishes or terminates a service.
    static ObserverId addObserver(Observer observer);
    static void removeObserver(ObserverId id);

protected:
    // The open rule: one client at a time; a second open, by anyone, is refused.
    virtual bool handleOpen(IOService* forClient, IOOptionBits options, void* arg);
    virtual void handleClose(IOService* forClient, IOOptionBits options);
    virtual bool handleIsOpen(const IOService* forClient) const;
    // Attaches, then starts on the provider; detaches again when start fails.
    bool attachAndStart(IOService* provider);

private:
    bool startCandidate(const PropertyTable& personality);
    std::vector<OSSharedPtr<IOService>> collectTerminationVictims();
    std::vector<IOService*> serviceProviders() const;
    static void notify(Event event, IOService& service);

    std::atomic<bool> inactive_{false};
    bool registered_ = false;  // under topologyMutex()
    bool started_ = false;
    std::mutex matchingMutex_;
    bool driverMatched_ = false;
    mutable std::mutex openMutex_;
    const IOService* opener_ = nullptr;
};
