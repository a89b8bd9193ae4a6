/*
 * Asks the shared ProcessInfo anew on each call, caching nothing.
 */
#include "Platform/Foundation/NSUserName.h"

#include "Platform/Foundation/ProcessInfo.h"

std::string NSUserName() { return ProcessInfo::processInfo().userName(); }
