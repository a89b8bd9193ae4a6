#pragma once

#include "Platform/Kernel/IOReturn.h"
#include "Platform/Kernel/IOService.h"
#include "Platform/Kernel/Task.h"

#include <optional>

// One call of an external method, as the user client receives it.
struct IOExternalMethodArguments {
    const UInt64* scalarInput = nullptr;
    UInt32 scalarInputCount = 0;
    const void* structureInput = nullptr;
    UInt32 structureInputSize = 0;
    UInt64* scalarOutput = nullptr;
    UInt32 scalarOutputCount = 0;
    void* structureOutput = nullptr;
    UInt32 structureOutputSize = 0;
};

using IOExternalMethodAction = IOReturn (*)(OSObject* target, void* reference, IOExternalMethodArguments* arguments);

// A count or size that any call may have.
inline constexpr UInt32 kIOUCVariableStructureSize = 0xFFFFFFFF;

// What one selector expects of a call and the action that serves it.
struct IOExternalMethodDispatch {
    IOExternalMethodAction function;
    UInt32 checkScalarInputCount;
    UInt32 checkStructureInputSize;
    UInt32 checkScalarOutputCount;
    UInt32 checkStructureOutputSize;
};

// The kernel side of a user-space connection to a service, one per
// connection, owned by the task that opened it.
class IOUserClient : public IOService {
    OSDeclareDefaultStructors(IOUserClient)

public:
    virtual bool initWithTask(task_t owningTask, void* securityID, UInt32 type);
    bool start(IOService* provider) override;

    // Checks the call against the dispatch entry (kIOReturnBadArgument when it
    // does not fit) and runs its action; without an entry the selector is
    // kIOReturnUnsupported.
    virtual IOReturn externalMethod(UInt32 selector, IOExternalMethodArguments* arguments,
                                    const IOExternalMethodDispatch* dispatch, OSObject* target, void* reference);
    // The owning task closed the connection.
    virtual IOReturn clientClose();
    // The owning task ended: closes as clientClose does.
    virtual IOReturn clientDied();

    // The task's value of an entitlement, or absent.
    static std::optional<PropertyValue> copyClientEntitlement(task_t task, const char* entitlement);

private:
    // The provider stays alive as long as this client, whatever happens to the plane.
    OSSharedPtr<IOService> provider_;
};
