/*
 * Ties a user-space connection to its provider and checks the shape of an external call before
 * running its action. initWithTask has to succeed before start, which takes the reference that
 * keeps the provider alive. Calls then pass through externalMethod, where the caller supplies the
 * dispatch entry and the selector itself is ignored.
 */
#include "Platform/Kernel/IOUserClient.h"

OSDefineMetaClassAndStructors(IOUserClient, IOService)

namespace {

// The wildcard counts only on the expected side: expected 2 with actual 3 is refused, while a
// variable entry leaves the size check to the action.
bool fits(UInt32 expected, UInt32 actual) { return expected == kIOUCVariableStructureSize || expected == actual; }

}  // namespace

bool IOUserClient::initWithTask(task_t owningTask, void*, UInt32) { return owningTask && init(nullptr); }

bool IOUserClient::start(IOService* provider) {
    if (!IOService::start(provider)) return false;
    // Taken only after the base start succeeds, so a failed start leaves no extra reference on the
    // provider.
    provider_ = OSSharedPtr<IOService>(provider, OSRetain);
    return true;
}

IOReturn IOUserClient::externalMethod(UInt32, IOExternalMethodArguments* arguments,
                                      const IOExternalMethodDispatch* dispatch,
                                      OSObject* target, void* reference) {
    if (!dispatch || !dispatch->function) return kIOReturnUnsupported;
    if (!arguments || !fits(dispatch->checkScalarInputCount, arguments->scalarInputCount) ||
        !fits(dispatch->checkStructureInputSize, arguments->structureInputSize) ||
        !fits(dispatch->checkScalarOutputCount, arguments->scalarOutputCount) ||
        !fits(dispatch->checkStructureOutputSize, arguments->structureOutputSize)) {
        return kIOReturnBadArgument;
    }
    return dispatch->function(target, reference, arguments);
}

IOReturn IOUserClient::clientClose() { return kIOReturnUnsupported; }

// The call is virtual, so a subclass that overrides clientClose handles both endings.
IOReturn IOUserClient::clientDied() { return clientClose(); }

std::optional<PropertyValue> IOUserClient::copyClientEntitlement(task_t task, const char* entitlement) {
    if (!task || !entitlement) return std::nullopt;
    return task->entitlement(entitlement);
}
