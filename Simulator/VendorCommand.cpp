/*
 * Turns a raw SCSI command block into a VendorCommand: decode checks the two opcode bytes, copies
 * the fields out and has kindOf sort the request.
 */
#include "Simulator/VendorCommand.h"

namespace {

VendorCommand::Kind kindOf(std::uint8_t a, std::uint8_t b, SCSIDataTransferDirection direction) {
    using Kind = VendorCommand::Kind;
    if (a == 0x02 && b == 0x01) return Kind::ReadPrepare;
    if (a == 0x02 && b == 0x02) return Kind::Read;
    if (a == 0x02 && b == 0x03) return Kind::Write;
    if (a == 0xFF && b == 0x04) return Kind::Status;
    // The same bytes with a data direction fall through to Other.
    if (a == 0x00 && b == 0x00 && direction == kSCSIDataTransfer_NoDataTransfer) return Kind::Init;
    return Kind::Other;
}

}  // namespace

std::optional<VendorCommand> VendorCommand::decode(const SCSICommand& command) {
    const auto& cdb = command.cdb;
    if (cdb[0] != 0xC5 || cdb[1] != 0x07) return std::nullopt;
    VendorCommand vendor;
    vendor.kind = kindOf(cdb[10], cdb[11], command.direction);
    vendor.code = cdb[12];
    // Big-endian: bytes 00 01 00 00 give 65536. Widening first keeps a top byte of 0x80 or more
    // out of int's sign bit.
    vendor.length = std::uint32_t{cdb[6]} << 24 | std::uint32_t{cdb[7]} << 16 | std::uint32_t{cdb[8]} << 8 | cdb[9];
    vendor.requestA = cdb[10];
    vendor.requestB = cdb[11];
    vendor.direction = command.direction;
    vendor.data = command.dataOut;
    return vendor;
}
