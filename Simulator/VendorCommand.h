#pragma once

#include "Platform/Kernel/SCSITarget.h"

#include <cstdint>
#include <optional>
#include <vector>

// One vendor command (opcode C5 07) as the camera understands its block.
struct VendorCommand {
    enum class Kind {
        ReadPrepare,  // 02 01: the first read phase, whose data the host discards
        Read,         // 02 02: the read phase that carries the answer
        Write,        // 02 03
        Status,       // FF 04: the service status of the last command
        Init,         // 00 00 without data
        Other,        // any other request bytes
    };

    Kind kind = Kind::Other;
    std::uint8_t code = 0;
    std::uint32_t length = 0;
    std::uint8_t requestA = 0;
    std::uint8_t requestB = 0;
    SCSIDataTransferDirection direction = kSCSIDataTransfer_NoDataTransfer;
    std::vector<std::uint8_t> data;  // a write's data

    // Absent when the block is not a vendor command.
    static std::optional<VendorCommand> decode(const SCSICommand& command);
};
