// Linked into the whole product to starve newlib's floating-point conversion of heap.
//
// The link description only lets .bss grow while heap and stack keep their 1536-byte
// reservation, and _sbrk hands out everything between _end and the stack's 1 KB, so at least
// 512 bytes of heap always remain. newlib's conversions need far less: the product's break
// settles 232 bytes above _end (0x20000648 to 0x20000730 on the virtual board), and the first
// request is malloc(16), a 24-byte chunk. .bss alone can therefore never make a conversion
// fail, and this module does two things:
//  - heap_starved_fill fills RAM up to 1 KB short of the reservation (the product's .data and
//    .bss take 0x648 bytes in corvale.map: 0x20000 - 0x648 - 0x600 - 0x400 = 0x1EFB8 bytes), so
//    the break starts high in RAM and the product may still grow by 1 KB without this image's
//    link failing;
//  - before main, take_the_heap allocates 16-byte blocks (newlib's first request) until malloc
//    refuses, so the first "%0.2f" of the readout cannot get its allocation.
// newlib's assertion writes to the standard error stream, whose first use allocates the stream
// table (a 428-byte malloc in __sfmoreglue). The product sets its streams up at the start of
// main for that reason; take_the_heap does the same first, since it runs before main.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

extern "C" {

uint8_t heap_starved_fill[0x1EFB8];

uint32_t heap_starved_blocks;  // how many blocks take_the_heap got

// Runs from the reset sequence's __libc_init_array, after .bss is cleared and before main.
__attribute__((constructor)) static void take_the_heap(void) {
    setvbuf(stderr, nullptr, _IONBF, 0);
    while (malloc(16) != nullptr) heap_starved_blocks = heap_starved_blocks + 1;
}

}  // extern "C"
