// The kilobyte at 0x1FFF7800: the OTP area (RM0383 3.7), its lock bytes and the device
// signature (section 24), all read-only to the processor.
//
// OTP and lock bytes read erased (0xFF). The 96-bit unique ID at 0x1FFF7A10 is this board's own
// fixed value: U_ID0 0x0036002B (wafer X 0x2B, Y 0x36), U_ID1 0x4D345007 (wafer 7, lot bytes
// "P4M"), U_ID2 0x20333935 (lot "593 "). The flash size at 0x1FFF7A22 reads 512 (KB); the
// half-word below it reads 0xFFFF. A write is reported (programming OTP goes through the flash
// interface, not modelled) and dropped.
#pragma once

#include <cstdint>

#include "chip/memory_map.h"
#include "chip/stm32f411.h"
#include "corvale/sim/model.h"
#include "periph/reporter.h"

namespace corvale::sim {

class DeviceSignature final : public Peripheral {
  public:
    static constexpr std::uint32_t kBase = chip::kOtp.base;
    static constexpr std::uint32_t kUid[3] = {0x0036'002B, 0x4D34'5007, 0x2033'3935};
    static constexpr std::uint16_t kFlashKb = chip::kFlash.size / 1024;
    static constexpr std::uint32_t kUidOffset = chip::kDeviceSignature.base - kBase;  // 0x210
    static constexpr std::uint32_t kFlashSizeOffset = kUidOffset + 0x12;              // 0x222

    explicit DeviceSignature(DiagnosticSink diag);

    const char *name() const override { return "OTP"; }
    std::uint32_t base() const override { return kBase; }
    std::uint32_t size() const override { return 0x400; }
    void reset() override {}
    std::uint32_t read(std::uint32_t offset, unsigned size, const AccessContext &ctx) override;
    void write(std::uint32_t offset, unsigned size, std::uint32_t value,
               const AccessContext &ctx) override;

  private:
    Reporter report_;
};

std::unique_ptr<Peripheral> make_device_signature(const chip::Wiring &wiring);

}  // namespace corvale::sim
