// Test image for the run-time support: the start-up, system calls, heap and delay with a small
// main instead of the application. main uses the FPU, leaves results in globals and returns, so
// the image parks in the reset handler's final loop; the probe_* functions are entry points the
// board tests call or run to. Bytes written through _write are captured in probe_console.
// Nothing in the image refers to most probe_* names: tests/images/CMakeLists.txt makes each of
// them a root of the linker's garbage collection.

#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#include "delay.h"
#include "stm32f4xx.h"

extern "C" {

void *_sbrk(ptrdiff_t incr);

// Initialised data with known values: the reset sequence must have copied them.
uint32_t probe_data_word = 0xC0DE5AA5;
uint8_t probe_data_bytes[7] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD};
extern const uint16_t probe_table[4];  // extern: const alone would make it file-local
const uint16_t probe_table[4] = {0x8000, 0x4000, 0x2000, 0x1000};
struct ProbeFont {  // shaped like the display's font descriptor
    uint8_t width;
    uint8_t height;
    const uint16_t *data;
};
ProbeFont probe_font = {7, 10, probe_table};
volatile float probe_float_in = 1.5f;

// Zero-initialised data: the reset sequence must have cleared it.
uint32_t probe_bss_words[32];
float probe_float_out;
uint32_t probe_cpacr_at_main;
uint32_t probe_main_entries;
uint8_t probe_scratch[128];  // room for tests to place arguments (strings, struct stat)

// Layout facts of newlib's struct stat, for tests that check what _fstat writes.
extern const uint32_t probe_stat_size = sizeof(struct stat);
extern const uint32_t probe_stat_mode_offset = offsetof(struct stat, st_mode);
extern const uint32_t probe_stat_mode_size = sizeof(static_cast<struct stat *>(nullptr)->st_mode);

// The console sink: keeps every byte it is handed (as the int _write passes) in order.
uint8_t probe_console[256];
uint32_t probe_console_len;
int probe_console_last;  // the last value received, to see 0xFF arrive as 255
int __io_putchar(int ch) {
    probe_console_last = ch;
    if (probe_console_len < sizeof probe_console) {
        probe_console[probe_console_len] = static_cast<uint8_t>(ch);
        probe_console_len = probe_console_len + 1;
    }
    return ch;
}

// A landmark to run to: main's work is done here.
__attribute__((noinline)) void probe_done(void) {
    __asm volatile("" ::: "memory");
}

// Enters the SVCall exception, which must end in Default_Handler.
__attribute__((noinline)) void probe_svc(void) {
    __asm volatile("svc #0" ::: "memory");
}

// Lets SysTick raise its exception (the one thing the system itself never does) 100 clocks on:
// an interrupt that fires must end in Default_Handler as well. The wait is bounded and busy (not
// a branch to self), so without the exception the call simply returns.
__attribute__((noinline)) void probe_systick_exception(void) {
    SysTick->LOAD = 99;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_ENABLE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_CLKSOURCE_Msk;
    volatile uint32_t i = 0;
    while (i < 10000) i = i + 1;
    SysTick->CTRL = 0;
}

__attribute__((noinline)) void probe_delay(int ms) {
    delay(ms);
}

__attribute__((noinline)) void *probe_sbrk(int incr) {
    return _sbrk(incr);
}

__attribute__((noinline)) int probe_errno(void) {
    return errno;
}

__attribute__((noinline)) void probe_set_errno(int value) {
    errno = value;
}

int main(void) {
    probe_main_entries = probe_main_entries + 1;
    probe_cpacr_at_main = SCB->CPACR;
    probe_float_out = probe_float_in * 2.5f + 0.25f;  // FPU work: faults unless CPACR is open
    probe_done();
    return 0;
}

}  // extern "C"
