/*
 * Supplies the run-time class data of a service that adds no behaviour to IOService.
 */
#include "Platform/Kernel/IOUSBInterface.h"

OSDefineMetaClassAndStructors(IOUSBInterface, IOService)
