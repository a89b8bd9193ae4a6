/*
 * Holds a reference on the service's handle from construction until the Release that brings the
 * count to zero deletes the object.
 */
#include "Platform/IOKit/IOCFInterface.h"

IOCFInterface::IOCFInterface(io_service_t service) : service_(service) { IOObjectRetain(service_); }

IOCFInterface::~IOCFInterface() { IOObjectRelease(service_); }

ULONG IOCFInterface::AddRef() { return ++references_; }

ULONG IOCFInterface::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}
