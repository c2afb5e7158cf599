// Start-up of the STM32F411RE: the vector table at the start of flash, the reset sequence that
// prepares RAM and calls main, and the handler every other exception and interrupt ends in.

#include <stdint.h>

extern "C" {

// Link-time symbols (STM32F411RETX_FLASH.ld): only their addresses mean something.
extern uint32_t _estack;
extern uint32_t _sidata;
extern uint32_t _sdata;
extern uint32_t _edata;
extern uint32_t _sbss;
extern uint32_t _ebss;

void SystemInit(void);
void __libc_init_array(void);
int main(void);

[[noreturn]] void Reset_Handler(void) __attribute__((weak));
void Default_Handler(void) noexcept;

// Every handler name is a weak alias: a module takes an entry over by defining the name.
#define CORVALE_DEFAULT(name) \
    void name(void) noexcept __attribute__((weak, alias("Default_Handler")))

CORVALE_DEFAULT(NMI_Handler);
CORVALE_DEFAULT(HardFault_Handler);
CORVALE_DEFAULT(MemManage_Handler);
CORVALE_DEFAULT(BusFault_Handler);
CORVALE_DEFAULT(UsageFault_Handler);
CORVALE_DEFAULT(SVC_Handler);
CORVALE_DEFAULT(DebugMon_Handler);
CORVALE_DEFAULT(PendSV_Handler);
CORVALE_DEFAULT(SysTick_Handler);
CORVALE_DEFAULT(WWDG_IRQHandler);
CORVALE_DEFAULT(PVD_IRQHandler);
CORVALE_DEFAULT(TAMP_STAMP_IRQHandler);
CORVALE_DEFAULT(RTC_WKUP_IRQHandler);
CORVALE_DEFAULT(FLASH_IRQHandler);
CORVALE_DEFAULT(RCC_IRQHandler);
CORVALE_DEFAULT(EXTI0_IRQHandler);
CORVALE_DEFAULT(EXTI1_IRQHandler);
CORVALE_DEFAULT(EXTI2_IRQHandler);
CORVALE_DEFAULT(EXTI3_IRQHandler);
CORVALE_DEFAULT(EXTI4_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream0_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream1_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream2_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream3_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream4_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream5_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream6_IRQHandler);
CORVALE_DEFAULT(ADC_IRQHandler);
CORVALE_DEFAULT(EXTI9_5_IRQHandler);
CORVALE_DEFAULT(TIM1_BRK_TIM9_IRQHandler);
CORVALE_DEFAULT(TIM1_UP_TIM10_IRQHandler);
CORVALE_DEFAULT(TIM1_TRG_COM_TIM11_IRQHandler);
CORVALE_DEFAULT(TIM1_CC_IRQHandler);
CORVALE_DEFAULT(TIM2_IRQHandler);
CORVALE_DEFAULT(TIM3_IRQHandler);
CORVALE_DEFAULT(TIM4_IRQHandler);
CORVALE_DEFAULT(I2C1_EV_IRQHandler);
CORVALE_DEFAULT(I2C1_ER_IRQHandler);
CORVALE_DEFAULT(I2C2_EV_IRQHandler);
CORVALE_DEFAULT(I2C2_ER_IRQHandler);
CORVALE_DEFAULT(SPI1_IRQHandler);
CORVALE_DEFAULT(SPI2_IRQHandler);
CORVALE_DEFAULT(USART1_IRQHandler);
CORVALE_DEFAULT(USART2_IRQHandler);
CORVALE_DEFAULT(EXTI15_10_IRQHandler);
CORVALE_DEFAULT(RTC_Alarm_IRQHandler);
CORVALE_DEFAULT(OTG_FS_WKUP_IRQHandler);
CORVALE_DEFAULT(DMA1_Stream7_IRQHandler);
CORVALE_DEFAULT(SDIO_IRQHandler);
CORVALE_DEFAULT(TIM5_IRQHandler);
CORVALE_DEFAULT(SPI3_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream0_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream1_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream2_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream3_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream4_IRQHandler);
CORVALE_DEFAULT(OTG_FS_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream5_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream6_IRQHandler);
CORVALE_DEFAULT(DMA2_Stream7_IRQHandler);
CORVALE_DEFAULT(USART6_IRQHandler);
CORVALE_DEFAULT(I2C3_EV_IRQHandler);
CORVALE_DEFAULT(I2C3_ER_IRQHandler);
CORVALE_DEFAULT(FPU_IRQHandler);
CORVALE_DEFAULT(SPI4_IRQHandler);
CORVALE_DEFAULT(SPI5_IRQHandler);

#undef CORVALE_DEFAULT

}  // extern "C"

namespace corvale::startup {

using Handler = void (*)(void);

// Word 0 is the initial stack pointer, words 1 to 101 are handler addresses (0: no entry). Typed
// as a struct rather than a word array so that every entry is a plain address constant: the
// table is constant-initialised and needs no cast.
struct VectorTable {
    uint32_t *initial_sp;
    Handler vectors[101];
};
static_assert(sizeof(VectorTable) == 102 * 4, "102 words: 16 exception entries + 86 lines");

}  // namespace corvale::startup

extern "C" {

// extern: a const object at namespace scope would otherwise have internal linkage.
extern constinit const corvale::startup::VectorTable g_pfnVectors
    __attribute__((section(".isr_vector"), used)) = {
        &_estack,  // word 0
        {
            // Words 1 to 15: the processor's exceptions (reserved positions hold 0).
            Reset_Handler,       // 1
            NMI_Handler,         // 2
            HardFault_Handler,   // 3
            MemManage_Handler,   // 4
            BusFault_Handler,    // 5
            UsageFault_Handler,  // 6
            nullptr,             // 7
            nullptr,             // 8
            nullptr,             // 9
            nullptr,             // 10
            SVC_Handler,         // 11
            DebugMon_Handler,    // 12
            nullptr,             // 13
            PendSV_Handler,      // 14
            SysTick_Handler,     // 15

            // Words 16 to 101: interrupt lines 0 to 85 (RM0383 table 37), numbered below;
            // absent lines hold 0.
            WWDG_IRQHandler,                // 0
            PVD_IRQHandler,                 // 1
            TAMP_STAMP_IRQHandler,          // 2
            RTC_WKUP_IRQHandler,            // 3
            FLASH_IRQHandler,               // 4
            RCC_IRQHandler,                 // 5
            EXTI0_IRQHandler,               // 6
            EXTI1_IRQHandler,               // 7
            EXTI2_IRQHandler,               // 8
            EXTI3_IRQHandler,               // 9
            EXTI4_IRQHandler,               // 10
            DMA1_Stream0_IRQHandler,        // 11
            DMA1_Stream1_IRQHandler,        // 12
            DMA1_Stream2_IRQHandler,        // 13
            DMA1_Stream3_IRQHandler,        // 14
            DMA1_Stream4_IRQHandler,        // 15
            DMA1_Stream5_IRQHandler,        // 16
            DMA1_Stream6_IRQHandler,        // 17
            ADC_IRQHandler,                 // 18
            nullptr,                        // 19
            nullptr,                        // 20
            nullptr,                        // 21
            nullptr,                        // 22
            EXTI9_5_IRQHandler,             // 23
            TIM1_BRK_TIM9_IRQHandler,       // 24
            TIM1_UP_TIM10_IRQHandler,       // 25
            TIM1_TRG_COM_TIM11_IRQHandler,  // 26
            TIM1_CC_IRQHandler,             // 27
            TIM2_IRQHandler,                // 28
            TIM3_IRQHandler,                // 29
            TIM4_IRQHandler,                // 30
            I2C1_EV_IRQHandler,             // 31
            I2C1_ER_IRQHandler,             // 32
            I2C2_EV_IRQHandler,             // 33
            I2C2_ER_IRQHandler,             // 34
            SPI1_IRQHandler,                // 35
            SPI2_IRQHandler,                // 36
            USART1_IRQHandler,              // 37
            USART2_IRQHandler,              // 38
            nullptr,                        // 39
            EXTI15_10_IRQHandler,           // 40
            RTC_Alarm_IRQHandler,           // 41
            OTG_FS_WKUP_IRQHandler,         // 42
            nullptr,                        // 43
            nullptr,                        // 44
            nullptr,                        // 45
            nullptr,                        // 46
            DMA1_Stream7_IRQHandler,        // 47
            nullptr,                        // 48
            SDIO_IRQHandler,                // 49
            TIM5_IRQHandler,                // 50
            SPI3_IRQHandler,                // 51
            nullptr,                        // 52
            nullptr,                        // 53
            nullptr,                        // 54
            nullptr,                        // 55
            DMA2_Stream0_IRQHandler,        // 56
            DMA2_Stream1_IRQHandler,        // 57
            DMA2_Stream2_IRQHandler,        // 58
            DMA2_Stream3_IRQHandler,        // 59
            DMA2_Stream4_IRQHandler,        // 60
            nullptr,                        // 61
            nullptr,                        // 62
            nullptr,                        // 63
            nullptr,                        // 64
            nullptr,                        // 65
            nullptr,                        // 66
            OTG_FS_IRQHandler,              // 67
            DMA2_Stream5_IRQHandler,        // 68
            DMA2_Stream6_IRQHandler,        // 69
            DMA2_Stream7_IRQHandler,        // 70
            USART6_IRQHandler,              // 71
            I2C3_EV_IRQHandler,             // 72
            I2C3_ER_IRQHandler,             // 73
            nullptr,                        // 74
            nullptr,                        // 75
            nullptr,                        // 76
            nullptr,                        // 77
            nullptr,                        // 78
            nullptr,                        // 79
            nullptr,                        // 80
            FPU_IRQHandler,                 // 81
            nullptr,                        // 82
            nullptr,                        // 83
            SPI4_IRQHandler,                // 84
            SPI5_IRQHandler,                // 85
        },
};

// Until the copy and the clear below are done, no initialised or zero-initialised object may be
// used, nor any library routine: the loops must stay loops, never become memcpy/memset calls.
// Optimisation is pinned so that, whatever the build type, nothing is spilled to the stack
// after the stack pointer is reloaded and main is entered with SP exactly at _estack.
__attribute__((optimize("Os", "no-tree-loop-distribute-patterns"))) void Reset_Handler(void) {
    // The core loaded SP from word 0 already; load it again in case we got here by a jump.
    __asm volatile("ldr sp, =_estack" ::: "memory");

    SystemInit();  // opens the FPU before any code may use it

    const uintptr_t data_start = reinterpret_cast<uintptr_t>(&_sdata);
    const uintptr_t data_end = reinterpret_cast<uintptr_t>(&_edata);
    const uintptr_t data_load = reinterpret_cast<uintptr_t>(&_sidata);
    for (uintptr_t offset = 0; data_start + offset < data_end; offset += 4) {
        *reinterpret_cast<volatile uint32_t *>(data_start + offset) =
            *reinterpret_cast<const volatile uint32_t *>(data_load + offset);
    }

    const uintptr_t bss_end = reinterpret_cast<uintptr_t>(&_ebss);
    for (uintptr_t p = reinterpret_cast<uintptr_t>(&_sbss); p < bss_end; p += 4) {
        *reinterpret_cast<volatile uint32_t *>(p) = 0;
    }

    __libc_init_array();
    (void)main();

    for (;;) {  // LoopForever: a returning main parks here until reset
    }
}

// No prologue may touch a register or the stack: the faulting state stays as it was for a
// debugger to read. Only naked with plain assembly guarantees that at every optimisation level.
__attribute__((naked)) void Default_Handler(void) noexcept {
    __asm volatile(
        "Infinite_Loop:\n"
        "    b Infinite_Loop\n");
}

}  // extern "C"
