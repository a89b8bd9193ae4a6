// The driver's user client: calls with any selector, any scalar counts and
// any structure sizes, one after another on one connection.
#include "Platform/IOKit/IOKitLib.h"
#include "fuzz/support/FuzzedHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

constexpr std::uint32_t kMostScalars = 20;
constexpr std::size_t kMostStructureBytes = 1024;
constexpr int kMostCalls = 8;

// Makes one call from the input's next bytes. The order of the draws decides what a saved input
// means, so changing it changes what existing corpus files exercise.
void call(io_connect_t connection, FuzzedDataProvider& input) {
    // One branch stays within 0 to 7, the other takes any 32-bit selector, so small values come up
    // often without ruling out the rest. The scalars below are drawn the same way.
    const auto selector = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::uint32_t>(0, 7)
                                              : input.ConsumeIntegral<std::uint32_t>();
    std::vector<std::uint64_t> scalars(input.ConsumeIntegralInRange<std::uint32_t>(0, kMostScalars));
    for (auto& scalar : scalars)
        scalar = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::uint64_t>(0, 300)
                                     : input.ConsumeIntegral<std::uint64_t>();
    const auto structure = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange<std::size_t>(0, kMostStructureBytes));
    std::vector<std::uint64_t> output(input.ConsumeIntegralInRange<std::uint32_t>(0, kMostScalars));
    // The count and the size go in as capacities and are passed by address. Both start at the real
    // length of their vectors, so a write beyond them leaves the allocation, where a sanitizer can
    // notice it.
    auto outputCount = static_cast<std::uint32_t>(output.size());
    std::vector<std::uint8_t> outputStructure(input.ConsumeIntegralInRange<std::size_t>(0, kMostStructureBytes));
    std::size_t outputStructureSize = outputStructure.size();
    IOConnectCallMethod(connection, selector, scalars.data(), static_cast<std::uint32_t>(scalars.size()),
                        structure.data(), structure.size(), output.data(), &outputCount, outputStructure.data(),
                        &outputStructureSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    ProfiledCamera& camera = FuzzedHost::shared().camera("KV7488");
    io_connect_t connection = 0;
    if (IOServiceOpen(camera.service(), mach_task_self(), 0, &connection) != KERN_SUCCESS) return 0;
    // Once the bytes run out the provider returns only minimum values, so further calls would add
    // nothing new.
    for (int calls = 0; calls < kMostCalls && input.remaining_bytes() > 0; ++calls) call(connection, input);
    // The camera outlives this input, but the connection doesn't: the next input opens its own.
    IOServiceClose(connection);
    return 0;
}
