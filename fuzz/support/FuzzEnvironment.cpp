// Every fuzzer runs as a test program does: on virtual time, with the
// fuzzing thread as the main thread, and without echoing the logs.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/MainLoop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Clock::useVirtualTime();
    Clock::shared().registerCurrentThread();
    MainLoop::adoptCurrentThread();
    Log::setEcho(false);
    return 0;
}
