// The timer's register writes (timer.h), and the modes it reports as not modelled.
#include <algorithm>
#include <string>

#include "periph/timer.h"

namespace corvale::sim {

namespace {
constexpr std::uint32_t kCen = 1u << 0, kUdis = 1u << 1, kDir = 1u << 4, kCms = 3u << 5;
constexpr std::uint32_t kCkd = 3u << 8, kMoe = 1u << 15;

// SMS, the low three bits, decides first; ECE is looked at only when SMS selects none of the modes
// above. The caller passes nonzero values only, so the last wording means some other SMCR bit was
// set.
const char *slave_mode(std::uint32_t smcr) {
    switch (smcr & 7u) {
        case 1:
        case 2:
        case 3:
            return "encoder mode";
        case 4:
            return "reset mode";
        case 5:
            return "gated mode";
        case 6:
            return "trigger mode";
        case 7:
            return "external clock mode 1";
        default:
            return (smcr & (1u << 14)) ? "external clock mode 2 (ECE)" : "trigger input selection";
    }
}
}  // namespace

// Only reports: the write goes on afterwards. It is given the value as the firmware wrote it,
// before write_word() masks it, so bits that are then dropped are still reported.
void Timer::report_unmodelled(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    auto say = [&](const std::string &what) { report_.not_modelled(ctx, offset, what); };
    switch (offset) {
        case CR1:
            if (value & kCkd)
                say("CR1 CKD (clock division for dead time and filters): not modelled");
            break;
        case CR2:
            if (value & 0x70u) say("CR2 MMS: master mode (TRGO) not modelled");
            if (value & 0x80u) say("CR2 TI1S: TI1 XOR input not modelled");
            if (value & 0x08u) say("CR2 CCDS: DMA requests not modelled");
            if (value & 0x7F05u)
                say("CR2 CCPC, CCUS, OISx: commutation and idle states not modelled");
            break;
        case SMCR:
            if (value)
                say(std::string("SMCR: slave mode controller (") + slave_mode(value) +
                    ") not modelled");
            break;
        case DIER:
            if (config_.kind.cr2 && (value & 0x7F00u))
                say("DIER UDE, CCxDE, COMDE, TDE: DMA requests not modelled");
            break;
        case CCMR1:
        case CCMR2:
            for (unsigned i = 0; i < 2; ++i) {
                const unsigned field = (value >> (8 * i)) & 0xFFu;
                // CCMR1 holds channels 1 and 2, CCMR2 channels 3 and 4: the high byte of CCMR2 (i
                // = 1) gives 3 + 1 = 4.
                const std::string ch = std::to_string((offset == CCMR1 ? 1 : 3) + i);
                if ((field & 3u) == 3u) say("CC" + ch + "S 11: capture from TRC not modelled");
                // The upper bits of the byte mean a filter only in capture mode; with CCxS 00 the
                // same bits hold OCxM and OCxCE, so CCxS has to be tested first.
                if ((field & 3u) != 0 && (field >> 4) != 0)
                    say("IC" + ch + "F: input filter not modelled (captures at the edge)");
                if ((field & 3u) == 0 && (field & 0x84u))
                    say("OC" + ch + "FE, OC" + ch + "CE: fast enable and clear not modelled");
            }
            break;
        case CCER:
            if (config_.kind.advanced && (value & 0x0444u))
                say("CCER CCxNE: complementary outputs and dead time not modelled");
            break;
        case BDTR:
            if (value & 0xFFu) say("BDTR DTG: dead time not modelled");
            if (value & 0x3000u) say("BDTR BKE, BKP: break input not modelled");
            if (value & 0x4300u)
                say("BDTR AOE, LOCK: automatic output enable and lock not modelled");
            break;
        case DCR:
        case DMAR:
            say("DCR, DMAR: DMA bursts not modelled");
            break;
        case OR:
            if (value) say("OR: input remap not modelled");
            break;
        default:
            break;
    }
}

void Timer::write_word(std::uint32_t offset, std::uint32_t value, const AccessContext &ctx) {
    const TimerKind &k = config_.kind;
    const std::uint32_t ch_mask = (1u << k.channels) - 1u;  // one bit per channel
    report_unmodelled(offset, value, ctx);
    switch (offset) {
        case CR1:
            write_cr1(value, ctx);
            break;
        case CR2:
            cr2_ = value & (k.advanced ? 0x7FFDu : 0xF8u);
            break;
        case SMCR:
            smcr_ = value & 0xFFF7u;
            break;
        case DIER: {
            // The writable bits grow with the timer's kind: a four-channel timer with SMCR and CR2
            // gets 0x5F5F, an advanced one 0x7FFF. Bits outside the mask read back as 0 and can
            // never raise a line in plan().
            std::uint32_t mask = 0x01u | (ch_mask << 1) | (k.slave ? 0x40u : 0u);
            if (k.advanced) mask |= 0xA0u;
            if (k.cr2) mask |= 0x4100u | (ch_mask << 9) | (k.advanced ? 0x2000u : 0u);
            dier_ = value & mask;
            break;
        }
        case SR:
            sr_ &= value | ~flag_mask();  // rc_w0: a 0 clears, a 1 changes nothing
            break;
        case EGR:
            write_egr(value, ctx);
            break;
        case CCMR1:
            ccmr1_ = value & (k.channels >= 2 ? 0xFFFFu : 0xFFu);
            break;
        case CCMR2:
            ccmr2_ = value & 0xFFFFu;
            break;
        case CCER: {
            std::uint32_t mask = 0;
            // Four bits per channel; 0xB leaves out CCxNE, which only the first three channels of
            // an advanced timer have. Two plain channels give 0xBB, TIM1 gives 0xBFFF.
            for (unsigned ch = 0; ch < k.channels; ++ch)
                mask |= (k.advanced && ch < 3 ? 0xFu : 0xBu) << (4 * ch);
            ccer_ = value & mask;
            break;
        }
        case CNT:
            // Must come before the new count, since it overwrites count_ itself. It leaves the
            // anchor on the last tick, so the prescaler's phase survives the write and the next
            // tick comes when it was due.
            reanchor(ctx.cycle);
            count_ = value & max_count();
            // In centre-aligned mode a count at or above ARR goes down, 0 goes up, and one in
            // between keeps its direction: with ARR 100, 50 goes on as before and 100 turns down.
            if (centre()) up_ = count_ < arr_ && (count_ == 0 || up_);
            break;
        case PSC:
            psc_pre_ = value & 0xFFFFu;  // taken at the next update event
            break;
        case ARR:
            arr_pre_ = value & max_count();
            if ((cr1_ & (1u << 7)) == 0) {  // no ARPE: at once
                // The ticks so far are settled against the old ARR first, because ticks_to_wrap()
                // and value_after() both depend on arr_.
                reanchor(ctx.cycle);
                arr_ = arr_pre_;
            }
            break;
        case RCR:
            // A running countdown is not disturbed: wrap() takes this value once rep_ has run out,
            // UG at once. A value of 2 then gives one update event every three wraps.
            rcr_pre_ = value & 0xFFu;
            break;
        case CCR1:
        case CCR2:
        case CCR3:
        case CCR4:
            write_ccr((offset - CCR1) / 4, value & max_count(), ctx);
            break;
        case BDTR:
            bdtr_ = value & 0xFFFFu;
            break;
        case DCR:
            dcr_ = value & 0x1F1Fu;
            break;
        case OR:
            or_ = value;
            break;
        default:
            break;  // DMAR
    }
    // Worked out after every write, as it depends on both CCMRx and CCER. CCxS 11 does not count,
    // since capture from TRC is not modelled.
    captures_ = false;
    for (unsigned ch = 0; ch < k.channels; ++ch) {
        const unsigned select = cc_select(ch);
        if ((select == 1 || select == 2) && ((ccer_ >> (4 * ch)) & 1u)) captures_ = true;
    }
}

void Timer::write_cr1(std::uint32_t value, const AccessContext &ctx) {
    const TimerKind &k = config_.kind;
    // 0x38F drops DIR and CMS, so a timer that only counts up can never leave edge-aligned
    // up-counting.
    const std::uint32_t v = value & (k.up_down ? 0x3FFu : 0x38Fu);
    // Only a change between zero and nonzero CMS is reported: 0 to 1 is, 1 to 3 is not. The write
    // takes effect either way.
    if (running_ && ((v ^ cr1_) & kCms) && (((v & kCms) == 0) != ((cr1_ & kCms) == 0)))
        report_.guest_error(ctx, CR1,
                            "CR1 CMS switched between edge and centre-aligned "
                            "while the counter runs");
    // Settles the count under the old mode, direction and running state, so it must precede the
    // changes below. When CEN is being cleared, this is what freezes CNT at its last tick.
    reanchor(ctx.cycle);
    const bool was_running = running_;
    cr1_ = v;
    if (!centre()) up_ = (v & kDir) == 0;
    running_ = (v & kCen) != 0;
    if (running_ && !was_running) {
        anchor_ = ctx.cycle;  // the prescaler counts from 0
        // match_cycle() ignores matches at or before now_, so none can be placed before the start.
        now_ = std::max(now_, ctx.cycle);
    }
    if (centre()) up_ = count_ < arr_ && (count_ == 0 || up_);
}

void Timer::write_egr(std::uint32_t value, const AccessContext &ctx) {
    const TimerKind &k = config_.kind;
    if (value & 1u) {  // UG: counter and prescaler cleared, an update event
        reanchor(ctx.cycle);
        // Runs before the counter is cleared, so that a down-counter restarts from an ARR just
        // loaded from its preload. Passing false lets URS hold back UIF; UDIS skips the loading
        // and the flag, but the counter is still cleared.
        if ((cr1_ & kUdis) == 0) update_event(ctx.cycle, false);
        const bool down = !centre() && !up_;
        count_ = down ? arr_ : 0;
        if (centre()) up_ = true;
        anchor_ = ctx.cycle;
        rep_ = rcr_pre_;
    }
    for (unsigned ch = 0; ch < k.channels; ++ch) {
        if (!((value >> (ch + 1)) & 1u)) continue;  // CCxG
        // A compare channel only gets its flag here; OCxREF stays as it is, whereas match() may
        // also change it.
        if (cc_select(ch) == 0) {
            set_flags(1u << (ch + 1));
        } else {
            capture(ch, ctx.cycle);
        }
    }
    if ((value & 0x20u) && k.advanced) set_flags(0x20u);  // COMG
    if ((value & 0x40u) && k.slave) set_flags(0x40u);     // TG
    if ((value & 0x80u) && k.advanced) {                  // BG: a break clears MOE
        set_flags(0x80u);
        bdtr_ &= ~kMoe;
    }
}

void Timer::write_ccr(unsigned ch, std::uint32_t value, const AccessContext &ctx) {
    if (ch >= config_.kind.channels) return;
    if (cc_select(ch) != 0) {
        report_.guest_error(
            ctx, CCR1 + 4 * ch,
            "CCR" + std::to_string(ch + 1) + " is read-only in input capture mode; write ignored");
        return;
    }
    // The preload is stored in both cases, so setting OCxPE later does not bring back an older
    // value. With OCxPE set, ccr_ keeps its old value until update_event() copies this one.
    ccr_pre_[ch] = value;
    if ((ccmr_field(ch) & 0x08u) == 0) ccr_[ch] = value;  // no OCxPE: at once
}

}  // namespace corvale::sim
