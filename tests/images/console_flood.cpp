// Test image that prints without end: the product's console driver and run-time support with a
// main that printf's a numbered line after another, as fast as the 115200 baud line takes them.
// A long run of it shows whether what the board and corvale-sim keep of the console is bounded.
#include <stdint.h>
#include <stdio.h>

extern "C" {

void uart2_rxtx_init(void);

int main(void) {
    uart2_rxtx_init();
    for (uint32_t line = 0;; ++line) printf("console flood line %lu\n", (unsigned long)line);
}
}
