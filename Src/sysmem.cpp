// newlib's heap: the RAM from the end of .bss (_end) up to _Min_Stack_Size bytes below the end
// of RAM (_estack), where the stack starts. Nothing stops the stack from growing into the heap;
// this only keeps the heap out of the stack's reserved top.

#include <errno.h>
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Link-time symbols (STM32F411RETX_FLASH.ld): only their addresses mean something.
extern uint8_t _end;
extern uint8_t _estack;
extern uint32_t _Min_Stack_Size;

// The break: first byte not yet handed out. NULL until the first call sets it to _end. Private
// to this module; the assembler name keeps the symbol readable for debuggers and the board.
static uint8_t *__sbrk_heap_end __asm__("__sbrk_heap_end") = nullptr;

void *_sbrk(ptrdiff_t incr);

}  // extern "C"

namespace {

uint32_t address(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// The refusal, out of line: _sbrk itself then calls nothing, so it saves no return address and
// its frame is one register. It is the deepest call newlib's conversion makes (through malloc
// while the heap still grows), so every byte saved there comes off the stack's peak.
[[gnu::noinline]] void *refuse() {
    errno = ENOMEM;
    return reinterpret_cast<void *>(-1);
}

}  // namespace

extern "C" {

// Returns the break before the call and moves it by incr, or refuses with ENOMEM and leaves it
// where it was: past the stack limit (the limit itself may be reached), or below _end.
void *_sbrk(ptrdiff_t incr) {
    if (__sbrk_heap_end == nullptr) __sbrk_heap_end = &_end;

    // Unsigned 32-bit address arithmetic, as the hardware sees it.
    uint8_t *const brk = __sbrk_heap_end;
    const uint32_t next = address(brk) + static_cast<uint32_t>(incr);
    if (incr < 0 && next < address(&_end)) return refuse();
    if (next > address(&_estack) - address(&_Min_Stack_Size)) return refuse();

    __sbrk_heap_end = brk + incr;
    return brk;
}

}  // extern "C"
