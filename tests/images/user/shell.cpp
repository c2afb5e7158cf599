// A user's command shell on the 16 MHz HSI: USART2 receives by interrupt into a ring; the main
// loop edits a line (echo, backspace or DEL erases, Ctrl-U kills the line, CR or LF runs it)
// and answers through printf and the interrupt-driven console. Commands:
//   help    the commands
//   flags   RCC_CSR's reset flags by name, then clears them (RMVF)
//   up      milliseconds since reset (SysTick 1 kHz tick)
//   wdg     starts the IWDG (LSI / 32, reload 249: 250 ms), refreshed every 100 ms by TIM10's
//           update interrupt
//   starve  stops the refreshes: the watchdog resets the chip
//   reboot  a system reset request (AIRCR SYSRESETREQ), once the answer has left
// At start it prints the reset flags as "boot: ..." and a prompt. The core sleeps in WFI.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "irq_console.h"
#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;
constexpr uint32_t kLineMax = 32;

uint8_t rx_ring[64];
volatile uint32_t rx_head, rx_tail;
volatile uint32_t ms;

char line[kLineMax + 1];
uint32_t line_len;
bool last_was_cr;

void print_flags(const char *title) {
    static const struct {
        uint32_t bit;
        const char *name;
    } kFlags[] = {{RCC_CSR_LPWRRSTF, "LPWR"}, {RCC_CSR_WWDGRSTF, "WWDG"},
                  {RCC_CSR_IWDGRSTF, "IWDG"}, {RCC_CSR_SFTRSTF, "SFT"},
                  {RCC_CSR_PORRSTF, "POR"},   {RCC_CSR_PINRSTF, "PIN"},
                  {RCC_CSR_BORRSTF, "BOR"}};
    const uint32_t csr = RCC->CSR;
    printf("%s:", title);
    for (const auto &flag : kFlags)
        if (csr & flag.bit) printf(" %s", flag.name);
    printf("\r\n");
}

void start_watchdog() {
    RCC->APB2ENR |= RCC_APB2ENR_TIM10EN;
    TIM10->PSC = kHclk / 10'000 - 1;  // 10 kHz
    TIM10->ARR = 1000 - 1;            // 100 ms
    TIM10->EGR = TIM_EGR_UG;
    TIM10->SR = 0;
    TIM10->DIER = TIM_DIER_UIE;
    NVIC->IP[TIM1_UP_TIM10_IRQn] = 0x40;
    NVIC->ISER[TIM1_UP_TIM10_IRQn / 32] = 1u << (TIM1_UP_TIM10_IRQn % 32);
    TIM10->CR1 = TIM_CR1_CEN;

    IWDG->KR = 0x5555;  // PR and RLR writable
    IWDG->PR = 3;       // LSI / 32: 1 kHz
    IWDG->RLR = 249;
    while (IWDG->SR & (IWDG_SR_PVU | IWDG_SR_RVU)) {
    }
    IWDG->KR = 0xCCCC;
}

void run(const char *cmd) {
    if (strcmp(cmd, "help") == 0) {
        printf("help flags up wdg starve reboot\r\n");
    } else if (strcmp(cmd, "flags") == 0) {
        print_flags("flags");
        RCC->CSR |= RCC_CSR_RMVF;
    } else if (strcmp(cmd, "up") == 0) {
        printf("up %lu ms\r\n", static_cast<unsigned long>(ms));
    } else if (strcmp(cmd, "wdg") == 0) {
        start_watchdog();
        printf("watchdog on\r\n");
    } else if (strcmp(cmd, "starve") == 0) {
        TIM10->DIER = 0;
        printf("starving\r\n");
    } else if (strcmp(cmd, "reboot") == 0) {
        printf("rebooting\r\n");
        fflush(stdout);
        while (console_pending() != 0 || (USART2->SR & USART_SR_TC) == 0) {
        }
        __DSB();
        SCB->AIRCR = (0x05FAu << SCB_AIRCR_VECTKEY_Pos) | SCB_AIRCR_SYSRESETREQ_Msk;
        for (;;) {
        }
    } else if (cmd[0] != '\0') {
        printf("unknown: %s\r\n", cmd);
    }
}

void edit(uint8_t c) {
    const bool cr = last_was_cr;
    last_was_cr = c == '\r';
    if (c == '\n' && cr) return;  // CR LF is one end of line
    if (c == '\r' || c == '\n') {
        printf("\r\n");
        line[line_len] = '\0';
        run(line);
        line_len = 0;
        printf("> ");
    } else if (c == '\b' || c == 0x7F) {
        if (line_len == 0) return;
        --line_len;
        printf("\b \b");
    } else if (c == 0x15) {  // Ctrl-U
        for (; line_len > 0; --line_len) printf("\b \b");
    } else if (c >= ' ' && c < 0x7F && line_len < kLineMax) {
        line[line_len++] = static_cast<char>(c);
        putchar(c);
    } else {
        putchar('\a');  // full line or a control character
    }
    fflush(stdout);
}

}  // namespace

extern "C" {

void console_received(uint8_t byte) {
    if (rx_head - rx_tail == sizeof rx_ring) return;  // full: the byte is lost
    rx_ring[rx_head % sizeof rx_ring] = byte;
    rx_head = rx_head + 1;
}

void SysTick_Handler(void) {
    ms = ms + 1;
}

void TIM1_UP_TIM10_IRQHandler(void) {
    TIM10->SR = ~TIM_SR_UIF;
    IWDG->KR = 0xAAAA;
}

int main(void) {
    SysTick->LOAD = kHclk / 1000 - 1;
    SysTick->VAL = 0;
    SysTick->CTRL = SysTick_CTRL_CLKSOURCE_Msk | SysTick_CTRL_TICKINT_Msk | SysTick_CTRL_ENABLE_Msk;
    console_start(kHclk, 0x80, true);
    print_flags("boot");
    printf("> ");
    fflush(stdout);
    for (;;) {
        while (rx_tail != rx_head) {
            const uint8_t c = rx_ring[rx_tail % sizeof rx_ring];
            rx_tail = rx_tail + 1;
            edit(c);
        }
        __WFI();
    }
}

}  // extern "C"
