/*
 * Returns the process to an empty registry: services are terminated first, while their classes are
 * still known, and then the catalogue and the faults are cleared.
 */
#include "Platform/Kernel/IOKernel.h"

#include "Platform/Kernel/IOCatalogue.h"
#include "Platform/Kernel/IOService.h"
#include "Platform/Kernel/KernelFaults.h"

void IOKernel::reset() {
    for (const auto& child : IORegistryEntry::getRegistryRoot()->getChildren()) {
        if (auto* service = OSDynamicCast(IOService, child.get())) service->terminate();
    }
    // Catches registered services that were not reached from the root's children.
    for (const auto& service : IOService::getMatchingServices({})) service->terminate();
    IOCatalogue::shared().reset();
    KernelFaults::reset();
}
