// Test image for recorded button input (tests/web): polls the user button B1 (PC13, low while
// pressed) and prints at each change the number of polls made up to it, "pressed 1234"; a dot
// every 2^16 polls keeps the console going in between. A change seen one poll earlier or later
// prints another number, so the console tells the cycle a press reached the pin to a poll.
#include <stdint.h>

#include "stm32f4xx.h"

extern "C" {

void uart2_rxtx_init(void);
void uart2_write(int ch);

static void print_line(const char *word, uint32_t number) {
    for (; *word != '\0'; ++word) uart2_write(*word);
    uart2_write(' ');
    char digits[10];
    unsigned n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (n > 0) uart2_write(digits[--n]);
    uart2_write('\n');
}

int main(void) {
    uart2_rxtx_init();
    RCC->AHB1ENR |= RCC_AHB1ENR_GPIOCEN;
    (void)RCC->AHB1ENR;  // PC13 is an input from reset
    uint32_t last = GPIOC->IDR & GPIO_IDR_ID13;
    for (uint32_t polls = 1;; ++polls) {
        const uint32_t now = GPIOC->IDR & GPIO_IDR_ID13;
        if (now != last) {
            print_line(now ? "released" : "pressed", polls);
            last = now;
        } else if ((polls & 0xFFFFu) == 0) {
            uart2_write('.');
        }
    }
}
}
