// Linked into the whole product to starve newlib's floating-point conversion of heap.
//
// The link description only lets .bss grow until heap and stack still have their 1536-byte
// reservation, and _sbrk hands out everything between _end and the stack's 1 KB: at least 512
// bytes of heap always remain. newlib's first conversion asks for far less (its first request is
// malloc(16), a 24-byte chunk; a non-zero value then needs its 132-byte Bigint free list and two
// small Bigints, about 250 bytes in all), so .bss alone can never make it fail. This module
// therefore does two things:
//  - heap_starved_fill fills RAM up to 1 KB short of the reservation (the product's .data and
//    .bss take 0x648 bytes in corvale.map: 0x20000 - 0x648 - 0x600 - 0x400 = 0x1EFB8 bytes), so
//    the break starts high in RAM and the product may still grow by 1 KB without this image's
//    link failing;
//  - before main, take_the_heap allocates 16-byte blocks (newlib's first request) until malloc
//    refuses, so the heap is left with less than newlib needs. The first "%0.2f" of the readout
//    then fails inside newlib, which prints its assertion on the console and ends in _exit.
#include <stdint.h>
#include <stdlib.h>

extern "C" {

uint8_t heap_starved_fill[0x1EFB8];

uint32_t heap_starved_blocks;  // how many blocks take_the_heap got

// Runs from the reset sequence's __libc_init_array, after .bss is cleared and before main.
__attribute__((constructor)) static void take_the_heap(void) {
    while (malloc(16) != nullptr) heap_starved_blocks = heap_starved_blocks + 1;
}

}  // extern "C"
