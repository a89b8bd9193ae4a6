// The application's settings file, whatever is in it.
#include "Stelvane_Body/Shell/SettingsFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The path is built once per process and carries the process id, so fuzzers running side by
    // side don't overwrite each other's input.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stelvane-fuzz-settings-" + std::to_string(getpid()) + ".json");
    // The stream is a temporary that closes at the semicolon, so the bytes are on file before
    // read() opens it; trunc drops the rest of a longer earlier input.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    SettingsFile::read(file, {{"cloudServiceEndpoint", "STELVANE_FUZZ_NO_ENDPOINT"}, {"analyticsApiSecret", "STELVANE_FUZZ_NO_SECRET"}}, "fuzz");
    return 0;
}
