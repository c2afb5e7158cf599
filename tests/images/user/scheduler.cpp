// A user's tiny preemptive scheduler on the 16 MHz HSI: three unprivileged threads on the
// process stack (CONTROL.SPSEL and nPRIV) and main as the idle thread. SysTick at 1 kHz ends
// each time slice by pending PendSV, which switches context at the lowest priority, saving
// R4-R11 and, for a thread that used the FPU (EXC_RETURN bit 4 clear), S16-S31 by hand; the
// core's lazy stacking (FPCCR ASPEN and LSPEN at their reset values) keeps S0-S15 and FPSCR.
// SVC calls, their number read from the stacked PC: 0 yield, 1 sleep (R0 ms), 2 print (R0 a
// string), 3 exit.
//  - thread A fills every core and FP register with a pattern, spins across time slices and
//    one yield, and counts the registers that changed;
//  - thread B runs with FPSCR rounding toward zero, sums 1/k^2 in float and sleeps 3 ms a round;
//  - thread C never touches the FPU: it yields and reads CONTROL (FPCA must stay clear).
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "core_extras.h"
#include "irq_console.h"
#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr uint32_t kStackWords = 512;
constexpr unsigned kThreads = 4;  // 0: main, the idle thread
constexpr uint32_t kExcReturnThreadPsp = 0xFFFFFFFD;
constexpr uint32_t kThumb = 1u << 24;
constexpr uint32_t kRoundTowardZero = 3u << 22;

enum class State : uint32_t { Ready, Sleeping, Done };

struct Thread {
    uint32_t sp;           // saved R4-R11, EXC_RETURN (and S16-S31 above them) at this address
    volatile State state;  // the idle loop reads it between interrupts
    uint32_t wake_tick;
};

Thread threads[kThreads];
alignas(8) uint32_t stacks[kThreads][kStackWords];
volatile uint32_t ticks;

void svc_print(const char *text) {
    register const char *r0 asm("r0") = text;
    asm volatile("svc 2" : : "r"(r0) : "memory");
}
void svc_yield() {
    asm volatile("svc 0" : : : "memory");
}
void svc_sleep(uint32_t ms) {
    register uint32_t r0 asm("r0") = ms;
    asm volatile("svc 1" : : "r"(r0) : "memory");
}

[[noreturn]] void thread_exit() {
    asm volatile("svc 3");
    for (;;) {
    }
}

// A thread's first context: the hardware frame an exception entry would have stacked, below it
// the software-saved R4-R11 and the EXC_RETURN that returns to thread mode on the PSP.
void thread_create(unsigned id, void (*entry)()) {
    uint32_t *sp = &stacks[id][kStackWords];
    *--sp = kThumb;                                         // xPSR
    *--sp = reinterpret_cast<uint32_t>(entry);              // PC
    *--sp = reinterpret_cast<uint32_t>(&thread_exit) | 1u;  // LR
    for (int r = 0; r < 5; ++r) *--sp = 0;                  // R12, R3-R0
    *--sp = kExcReturnThreadPsp;
    for (int r = 0; r < 8; ++r) *--sp = 0x40 + static_cast<uint32_t>(r);  // R11-R4
    threads[id].sp = reinterpret_cast<uint32_t>(sp);
    threads[id].state = State::Ready;
}

}  // namespace

extern "C" {

int _write(int file, char *ptr, int len);  // the console's (irq_console.cpp)

// Spins `spins` times with R1 and R4-R11, R12 and S0-S31 set from `seed`, yielding once half-way;
// returns how many of them no longer hold their values.
uint32_t register_round(uint32_t seed, uint32_t spins);
asm(R"(
    .text
    .thumb_func
    .global register_round
register_round:
    push {r4-r11, lr}
    vpush {s16-s31}
    add r4, r0, #4
    add r5, r0, #5
    add r6, r0, #6
    add r7, r0, #7
    add r8, r0, #8
    add r9, r0, #9
    add r10, r0, #10
    add r11, r0, #11
    add r12, r0, #12
    mov r3, r1
    add r1, r0, #1
    mov r2, #0
1:  vmov s0, r2
    add r2, r2, r0
    adds r2, r2, #1
    vmov s1, r2
    vmov s2, r2
    vmov s3, r2
    vmov s4, r2
    vmov s5, r2
    vmov s6, r2
    vmov s7, r2
    vmov s8, r2
    vmov s9, r2
    vmov s10, r2
    vmov s11, r2
    vmov s12, r2
    vmov s13, r2
    vmov s14, r2
    vmov s15, r2
    vmov s16, r2
    vmov s17, r2
    vmov s18, r2
    vmov s19, r2
    vmov s20, r2
    vmov s21, r2
    vmov s22, r2
    vmov s23, r2
    vmov s24, r2
    vmov s25, r2
    vmov s26, r2
    vmov s27, r2
    vmov s28, r2
    vmov s29, r2
    vmov s30, r2
    vmov s31, r2
    lsr r2, r3, #1
2:  subs r3, r3, #1
    cmp r3, r2
    bne 3f
    svc 0
3:  cmp r3, #0
    bne 2b
    mov r2, #0
    add r3, r0, #1
    cmp r1, r3
    it ne
    addne r2, r2, #1
    .irp reg,4,5,6,7,8,9,10,11,12
    add r3, r0, #\reg
    cmp r\reg, r3
    it ne
    addne r2, r2, #1
    .endr
    add r3, r0, #1
    .irp reg,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
    vmov r1, s\reg
    cmp r1, r3
    it ne
    addne r2, r2, #1
    .endr
    vmov r1, s0
    cmp r1, #0
    it ne
    addne r2, r2, #1
    mov r0, r2
    vpop {s16-s31}
    pop {r4-r11, pc}
)");

// Saves the outgoing thread's R4-R11, EXC_RETURN and (when it used the FPU) S16-S31 on its
// stack, picks the next and restores its set.
[[gnu::naked]] void PendSV_Handler(void) {
    asm volatile(R"(
        mrs r0, psp
        tst lr, #0x10
        it eq
        vstmdbeq r0!, {s16-s31}
        stmdb r0!, {r4-r11, lr}
        bl schedule
        ldmia r0!, {r4-r11, lr}
        tst lr, #0x10
        it eq
        vldmiaeq r0!, {s16-s31}
        msr psp, r0
        bx lr
    )");
}

unsigned current_thread;
uint32_t switches;

// Takes the outgoing thread's saved stack pointer, returns the incoming one's: the next ready
// thread after the current one in turn, main (idle) when none is.
uint32_t schedule(uint32_t saved_sp) {
    threads[current_thread].sp = saved_sp;
    unsigned next = 0;
    for (unsigned step = 1; step < kThreads; ++step) {
        const unsigned id = 1 + (current_thread + step - 1) % (kThreads - 1);
        if (threads[id].state == State::Ready) {
            next = id;
            break;
        }
    }
    if (next != current_thread) ++switches;
    current_thread = next;
    return threads[next].sp;
}

void SysTick_Handler(void) {
    ticks = ticks + 1;
    for (Thread &t : threads)
        if (t.state == State::Sleeping && t.wake_tick == ticks) t.state = State::Ready;
    SCB->ICSR = SCB_ICSR_PENDSVSET_Msk;
}

uint32_t handler_control;  // CONTROL as the SVC handler reads it (nPRIV stays, SPSEL clear)

void svc_dispatch(uint32_t *frame) {
    handler_control = core::control();
    const uint32_t stacked_pc = frame[6];
    const uint8_t number = *reinterpret_cast<const uint8_t *>(stacked_pc - 2);
    Thread &self = threads[current_thread];
    switch (number) {
        case 0:
            break;
        case 1:
            self.wake_tick = ticks + frame[0];
            self.state = State::Sleeping;
            break;
        case 2: {
            const char *text = reinterpret_cast<const char *>(frame[0]);
            _write(1, const_cast<char *>(text), static_cast<int>(strlen(text)));
            return;
        }
        case 3:
            self.state = State::Done;
            break;
        default:
            return;
    }
    SCB->ICSR = SCB_ICSR_PENDSVSET_Msk;
}

[[gnu::naked]] void SVC_Handler(void) {
    asm volatile(R"(
        tst lr, #4
        ite eq
        mrseq r0, msp
        mrsne r0, psp
        b svc_dispatch
    )");
}

void thread_a() {
    char line[64];
    uint32_t changed = 0;
    for (uint32_t round = 0; round < 6; ++round) changed += register_round(0x1000 * round, 30'000);
    snprintf(line, sizeof line, "A: 6 rounds, %lu registers changed, CONTROL %lx\r\n",
             static_cast<unsigned long>(changed), static_cast<unsigned long>(core::control()));
    svc_print(line);
}

volatile uint32_t float_terms = 200;
volatile float two = 2.0f, three = 3.0f;

void thread_b() {
    char line[80];
    core::set_fpscr((core::fpscr() & ~(3u << 22)) | kRoundTowardZero);
    for (uint32_t round = 1; round <= 3; ++round) {
        float sum = 0.0f;
        for (uint32_t k = 1; k <= float_terms * round; ++k) sum += 1.0f / static_cast<float>(k * k);
        const float third = two / three;
        uint32_t bits;
        memcpy(&bits, &third, sizeof bits);
        snprintf(line, sizeof line, "B: round %lu sum %.7f 2/3 %08lx FPSCR %08lx tick %lu\r\n",
                 static_cast<unsigned long>(round), static_cast<double>(sum),
                 static_cast<unsigned long>(bits), static_cast<unsigned long>(core::fpscr()),
                 static_cast<unsigned long>(ticks));
        svc_print(line);
        svc_sleep(3);
    }
}

void thread_c() {
    char line[64];
    uint32_t yields = 0;
    while (threads[1].state != State::Done || threads[2].state != State::Done) {
        svc_yield();
        ++yields;
    }
    snprintf(line, sizeof line, "C: %s after A and B, CONTROL %lx IPSR %lu\r\n",
             yields > 0 ? "done" : "never yielded", static_cast<unsigned long>(core::control()),
             static_cast<unsigned long>(core::ipsr()));
    svc_print(line);
}

int main(void) {
    console_start(kHclk, 0x40, false);
    printf("scheduler: FPCCR %08lx\r\n", static_cast<unsigned long>(FPCCR));
    thread_create(1, thread_a);
    thread_create(2, thread_b);
    thread_create(3, thread_c);
    SCB->SHP[SVCall_IRQn + 12] = 0x80;
    SCB->SHP[PendSV_IRQn + 12] = 0xF0;
    SCB->SHP[SysTick_IRQn + 12] = 0xC0;
    SysTick->LOAD = kHclk / 1000 - 1;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
    // main goes on as the idle thread, unprivileged on its own process stack.
    core::set_psp(reinterpret_cast<uint32_t>(&stacks[0][kStackWords]));
    core::set_control(3);
    while (threads[1].state != State::Done || threads[2].state != State::Done ||
           threads[3].state != State::Done)
        __WFI();
    char line[80];
    snprintf(line, sizeof line, "idle: all done at tick %lu, %lu switches, SVC's CONTROL %lx\r\n",
             static_cast<unsigned long>(ticks), static_cast<unsigned long>(switches),
             static_cast<unsigned long>(handler_control));
    svc_print(line);
    for (;;) __WFI();
}

}  // extern "C"
