/*
 * Folds the words written to DR into a running CRC held in dr_, which DR reads return and which
 * reset() or CR bit 0 puts back to kInit.
 */
#include "periph/crc.h"

#include "periph/bus_lanes.h"

namespace corvale::sim {

std::unique_ptr<Peripheral> make_crc(const chip::Wiring &wiring) {
    return std::make_unique<Crc>(wiring.sink);
}

Crc::Crc(DiagnosticSink diag) : report_(std::move(diag), "CRC", kBase) {
    reset();
}

void Crc::reset() {
    dr_ = kInit;
    idr_ = 0;
}

// Long division one bit at a time: the word is XORed in whole, then each of 32 shifts brings in
// the polynomial when a 1 leaves the top. If crc equals word, the XOR gives 0 and so does the
// result.
std::uint32_t Crc::step(std::uint32_t crc, std::uint32_t word) {
    crc ^= word;
    for (int bit = 0; bit < 32; ++bit)
        crc = (crc & 0x8000'0000u) ? (crc << 1) ^ kPolynomial : crc << 1;
    return crc;
}

std::uint32_t Crc::read(std::uint32_t offset, unsigned size, const AccessContext &ctx) {
    std::uint32_t word = 0;
    switch (word_offset(offset)) {
        case DR:
            word = dr_;
            break;
        case IDR:
            word = idr_;
            break;
        case CR:
            break;  // RESET reads 0
        default:
            report_.no_register(ctx, word_offset(offset), false);
            break;
    }
    return lane_read(word, offset, size);
}

void Crc::write(std::uint32_t offset, unsigned size, std::uint32_t value,
                const AccessContext &ctx) {
    switch (word_offset(offset)) {
        case DR:
            if (size != 4)
                report_.guest_error(ctx, DR,
                                    "DR takes 32-bit words; a narrower write is fed whole");
            // Lanes not written come from dr_ and so cancel in step()'s XOR: byte 0xAB at DR+1
            // over 0xFFFFFFFF feeds 0xFFFFABFF, which leaves 0x00005400 to shift.
            dr_ = step(dr_, lane_merge(dr_, offset, size, value));
            break;
        case IDR:
            idr_ = static_cast<std::uint8_t>(lane_merge(idr_, offset, size, value));
            break;
        case CR:
            // Merged over 0, so a byte written at CR+1 cannot reach bit 0 and restart the CRC.
            if (lane_merge(0, offset, size, value) & 1u) dr_ = kInit;
            break;
        default:
            report_.no_register(ctx, word_offset(offset), true);
            break;
    }
}

}  // namespace corvale::sim
