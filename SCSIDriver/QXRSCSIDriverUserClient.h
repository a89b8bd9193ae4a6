/*
 * Declares the kernel object that IOKit creates for a task that opens the driver, and through
 * which that task's calls arrive. initWithTask comes first, then start; after that, calls reach
 * externalMethod with a selector, and the static functions have the shape of dispatch table
 * entries. clientClose and clientDied mark the two ends of a connection: the task closes it, or
 * ends without doing so.
 */
#pragma once

#include "Platform/Kernel/IOUserClient.h"
#include "SCSIDriver/QXRSCSIDriver.h"

// The Boolean entitlement a task needs to open the driver.
inline constexpr const char* kQXRUserClientEntitlement = "com.velmora.driver.QXRSCSIDriver.user-client";

// The application's way into the driver: open and close it for this client,
// and run the camera's vendor commands through six numbered methods.
class com_velmora_driver_QXRSCSIDriverUserClient : public IOUserClient {
    OSDeclareDefaultStructors(com_velmora_driver_QXRSCSIDriverUserClient)
    using super = IOUserClient;

public:
    // An entry holds a function with the scalar counts and structure sizes that IOUserClient
    // checks before calling it.
    static const IOExternalMethodDispatch Methods[6];

    bool willTerminate(IOService* provider, IOOptionBits options) override;
    bool didTerminate(IOService* provider, IOOptionBits options, bool* defer) override;
    bool start(IOService* provider) override;
    void stop(IOService* provider) override;
    bool terminate(IOOptionBits options = 0) override;
    bool finalize(IOOptionBits options) override;
    IOReturn externalMethod(UInt32 selector, IOExternalMethodArguments* arguments,
                            const IOExternalMethodDispatch* dispatch, OSObject* target, void* reference) override;
    // IOKit passes the owning task here and not to start, so what depends on the task has to be
    // taken from this call.
    bool initWithTask(task_t owningTask, void* securityID, UInt32 type) override;
    IOReturn clientClose() override;
    IOReturn clientDied() override;

    virtual IOReturn closeUserClient();
    virtual IOReturn openUserClient();
    virtual IOReturn TWKIO(const void* buffer, UInt8 code, UInt32 length, UInt8 subcommand, UInt32 kind,
                           IOExternalMethodArguments* arguments, UInt8 selector);

private:
    // Static because the dispatch table stores plain function pointers; the instance comes in as
    // target and has to be cast back.
    static IOReturn sOpenUserClient(OSObject* target, void* reference, IOExternalMethodArguments* arguments);
    static IOReturn sCloseUserClient(OSObject* target, void* reference, IOExternalMethodArguments* arguments);
    static IOReturn sInit(OSObject* target, void* reference, IOExternalMethodArguments* arguments);
    static IOReturn sRead(OSObject* target, void* reference, IOExternalMethodArguments* arguments);
    static IOReturn sWrite(OSObject* target, void* reference, IOExternalMethodArguments* arguments);
    static IOReturn sServiceStatus(OSObject* target, void* reference, IOExternalMethodArguments* arguments);

    IOReturn readInto(IOExternalMethodArguments* arguments, UInt8 code, UInt32 length, UInt8 subcommand,
                      UInt8 selector);
    IOReturn writeFrom(const void* buffer, UInt8 code, UInt32 length, UInt8 subcommand, UInt8 selector);
    // Asks the runtime metaclass, so an object of a subclass gives the subclass's name.
    const char* className() const { return getMetaClass()->getClassName(); }

    com_velmora_driver_QXRSCSIDriver* fProvider = nullptr;
};
