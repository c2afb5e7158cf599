/*
 * Answers reads from constants chosen by word offset, then cuts out the addressed lanes; nothing
 * is stored, so a write is just reported.
 */
#include "periph/device_signature.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kOtpAndLocks = chip::kOtp.size;  // 0x000-0x20F
}  // namespace

std::unique_ptr<Peripheral> make_device_signature(const chip::Wiring &wiring) {
    return std::make_unique<DeviceSignature>(wiring.sink);
}

DeviceSignature::DeviceSignature(DiagnosticSink diag) : report_(std::move(diag), "OTP", kBase) {}

std::uint32_t DeviceSignature::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    const std::uint32_t word = word_offset(offset);
    std::uint32_t value = 0;
    if (word < kOtpAndLocks) {
        value = 0xFFFF'FFFF;
    } else if (word - kUidOffset < sizeof kUid) {
        // Offset 0x214 gives index 1, U_ID1. The difference is unsigned and would wrap to a large
        // number below the ID, so one comparison bounds both ends; 0x21C gives 12 and falls
        // through.
        value = kUid[(word - kUidOffset) / 4];
    } else if (word == word_offset(kFlashSizeOffset)) {
        // The size sits in the upper half: 512 makes 0x0200FFFF, and a half-word read at 0x222
        // shifts it down to 512.
        value = std::uint32_t{kFlashKb} << 16 | 0xFFFFu;
    } else {
        report_.no_register(ctx, word, false);
    }
    return lane_read(value, offset, size);
}

void DeviceSignature::write(std::uint32_t offset, unsigned, std::uint32_t,
                            const AccessContext &ctx) {
    report_.guest_error(ctx, word_offset(offset),
                        "write to read-only memory (OTP is programmed through the flash "
                        "interface, not modelled)");
}

}  // namespace corvale::sim
