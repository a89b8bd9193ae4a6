// The camera's time-lapse answer: any value read for it, decoded and encoded
// again, keeps every field it had.
#include "CameraProtocol/TimeLapseCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace {
constexpr std::uint32_t kFieldBits = 0x01FF'FF07;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto word = input.ConsumeIntegral<std::int64_t>();
    const TimeLapseSettingModel model = decodeTimeLapseSetting(word);
    const std::uint32_t again =
        encodeTimeLapseSetting(model.startHour, model.endHour, model.days, model.timeLapseInterval);
    const std::int64_t kept = word < 0 || word > 0xFFFF'FFFF ? 0 : word & kFieldBits;
    if (again != kept) std::abort();
    return 0;
}
