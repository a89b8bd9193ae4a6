// The camera's model and firmware version texts, as the gathering reads them:
// the command-set index is always one of the model's.
#include "CameraProtocol/QXRModels.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string model = input.ConsumeRandomLengthString();
    const std::string firmware = input.ConsumeRemainingBytesAsString();
    QXRModels::decimalInteger(firmware);
    QXRModels::versionNumber(firmware);
    const int index = QXRModels::commandSetIndex(model, firmware);
    const auto thresholds = QXRModels::firmwareThresholdsByModel(model);
    const std::size_t sets = thresholds ? thresholds->size() : 1;
    if (index < 0 || static_cast<std::size_t>(index) >= sets) std::abort();
    return 0;
}
