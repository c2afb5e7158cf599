/*
 * Serves a fixed identity word and three stored registers, whose writes are merged by lane and
 * then masked to the defined bits, so undefined bits read back 0.
 */
#include "periph/dbgmcu.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

namespace {
// CR 23.16.3: DBG_SLEEP 0, DBG_STOP 1, DBG_STANDBY 2, TRACE_IOEN 5, TRACE_MODE 7:6.
constexpr std::uint32_t kCrBits = 0xE7;
// APB1_FZ 23.16.4: TIM2-5 3:0, RTC 10, WWDG 11, IWDG 12, I2C1-3 SMBus timeouts 23:21.
constexpr std::uint32_t kApb1Bits = 0x00E0'1C0F;
// APB2_FZ 23.16.5: TIM1 0, TIM9-11 18:16.
constexpr std::uint32_t kApb2Bits = 0x0007'0001;
}  // namespace

std::unique_ptr<Peripheral> make_dbgmcu(const chip::Wiring &wiring) {
    return std::make_unique<Dbgmcu>(wiring.sink);
}

Dbgmcu::Dbgmcu(DiagnosticSink diag) : report_(std::move(diag), "DBGMCU", kBase) {
    reset();
}

void Dbgmcu::reset() {
    cr_ = apb1_fz_ = apb2_fz_ = 0;
}

std::uint32_t Dbgmcu::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    std::uint32_t word = 0;
    switch (word_offset(offset)) {
        case IDCODE:
            // A half-word read at offset 2 gets 0x1000, the REV_ID, through lane_read below.
            word = kIdcode;
            break;
        case CR:
            word = cr_;
            break;
        case APB1_FZ:
            word = apb1_fz_;
            break;
        case APB2_FZ:
            word = apb2_fz_;
            break;
        default:
            report_.no_register(ctx, word_offset(offset), false);
            break;
    }
    return lane_read(word, offset, size);
}

void Dbgmcu::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                   const AccessContext &ctx) {
    switch (word_offset(offset)) {
        case IDCODE:
            // Dropped without a report, unlike a write to an offset that has no register.
            break;
        case CR:
            // The mask comes after the merge, so byte 0xFF written to CR is stored as 0xE7.
            cr_ = lane_merge(cr_, offset, size, value) & kCrBits;
            break;
        case APB1_FZ:
            // Half-word 0xFFFF at APB1_FZ+2 sets 0x00E00000 and keeps the low half as it was.
            apb1_fz_ = lane_merge(apb1_fz_, offset, size, value) & kApb1Bits;
            break;
        case APB2_FZ:
            apb2_fz_ = lane_merge(apb2_fz_, offset, size, value) & kApb2Bits;
            break;
        default:
            report_.no_register(ctx, word_offset(offset), true);
            break;
    }
}

}  // namespace corvale::sim
