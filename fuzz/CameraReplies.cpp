// The camera's replies through the vendor-command text readers, asked for
// any length, answered with any bytes.
#include "Stelvane_Body/Device/NvUSBcmd.h"
#include "fuzz/support/FuzzedHost.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {
constexpr std::uint8_t kCode = 0x0E;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int reader = input.ConsumeIntegralInRange(0, 2);
    // Beyond the most a command carries, too: the reader must refuse, not overrun.
    const auto length = input.ConsumeIntegralInRange<std::uint32_t>(0, 300);
    ProfiledCamera& camera = FuzzedHost::shared().camera("KV7488");
    camera.camera().script().answer(kCode, input.ConsumeRemainingBytes<std::uint8_t>());
    bool success = false;
    switch (reader) {
        case 0: NvUSBcmd::readString(camera.service(), kCode, length, success); break;
        case 1: NvUSBcmd::readHexUnicodeString(camera.service(), kCode, length, success); break;
        default: NvUSBcmd::readLengthPrefixedString(camera.service(), kCode, length, success); break;
    }
    return 0;
}
