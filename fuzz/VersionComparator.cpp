// The update feed's version texts through the comparator: a version equals
// itself, and two versions compare the other way round when swapped.
#include "Platform/Updater/SUStandardVersionComparator.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string a = input.ConsumeRandomLengthString();
    const std::string b = input.ConsumeRemainingBytesAsString();
    if (SUStandardVersionComparator::compare(a, a) != std::strong_ordering::equal) std::abort();
    if (SUStandardVersionComparator::compare(a, b) != 0 <=> SUStandardVersionComparator::compare(b, a)) std::abort();
    return 0;
}
