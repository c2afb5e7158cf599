// A user trying the C and C++ run-time on the board (16 MHz HSI, newlib-nano, no semihosting):
// printf of floats and of doubles (done in software: the FPU is single precision), libm,
// 64-bit integer arithmetic, setjmp/longjmp out of a nested call with live FP registers,
// malloc/realloc/free and new/delete within the heap, qsort and sscanf. Each line is printed
// by the program itself; the host test checks it against the same computation on the host.
#include <math.h>
#include <setjmp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "irq_console.h"
#include "stm32f4xx.h"

namespace {

constexpr uint32_t kHclk = 16'000'000;

volatile float f_in = 1.0f / 3.0f;
volatile double d_in = 2.0;
volatile int64_t big = -1234567890123LL;
volatile uint64_t ubig = 0xFEDCBA9876543210ULL;
volatile int32_t divisor = 97;

jmp_buf escape;
volatile int depth_reached;

volatile int deepest = 5;

// GCC 12 takes the recursion for endless although longjmp ends it.
#pragma GCC diagnostic ignored "-Winfinite-recursion"
// Overwrites S16 (callee-saved: each level would restore it on return) before jumping out.
[[gnu::noinline]] void dive(int depth) {
    depth_reached = depth;
    if (depth >= deepest) {
        asm volatile("vmov.f32 s16, #-3.0" : : : "s16");
        longjmp(escape, depth * 10);
    }
    dive(depth + 1);
    asm volatile("" : : : "memory");  // no tail call: each level has its frame
}

struct Node {
    explicit Node(int v) : value(v), next(nullptr) {}
    int value;
    Node *next;
};

int compare(const void *a, const void *b) {
    const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
    return (x > y) - (x < y);
}

const char *decimal(int64_t v, char *out) {
    char digits[24];
    int n = 0;
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    char *p = out;
    if (v < 0) *p++ = '-';
    while (n) *p++ = digits[--n];
    *p = 0;
    return out;
}

void numbers() {
    const double d = d_in;
    printf("float %.7f %e %g\r\n", static_cast<double>(f_in), static_cast<double>(f_in * 1e-9f),
           static_cast<double>(f_in * 3e7f));
    printf("double %.15f %.12e %.17g\r\n", sqrt(d), exp(d), 0.1 + 0.2);
    printf("libm %.10f %.10f %.10f %.10f\r\n", sin(d), atan2(d, -1.0), log10(d * 50.0),
           pow(d, 0.5) - sqrt(d));
    printf("sinf %.6f sqrtf %.6f\r\n", static_cast<double>(sinf(static_cast<float>(d))),
           static_cast<double>(sqrtf(f_in)));
    // newlib-nano's printf has no %lld: the digits by 64-bit division (__aeabi_ldivmod).
    const int64_t b = big;
    const uint64_t u = ubig;
    char q[24], r[24], uq[24], prod[24];
    printf("int64 %s %s %s %08lx%08lx %s\r\n", decimal(b / divisor, q), decimal(b % divisor, r),
           decimal(static_cast<int64_t>(u / 1000003u), uq),
           static_cast<unsigned long>((u >> 7) >> 32), static_cast<unsigned long>(u >> 7),
           decimal(b * divisor, prod));
}

void jumps() {
    asm volatile("vmov.f32 s16, #1.5" : : : "s16");
    const int got = setjmp(escape);
    if (got == 0) dive(1);
    uint32_t s16;  // setjmp's copy, put back by longjmp
    asm volatile("vmov %0, s16" : "=r"(s16));
    float kept;
    memcpy(&kept, &s16, sizeof kept);
    printf("longjmp %d from depth %d, s16 %.2f\r\n", got, depth_reached, static_cast<double>(kept));
}

void heap() {
    char *blocks[8];
    uintptr_t lowest = UINTPTR_MAX, highest_end = 0;
    for (int i = 0; i < 8; ++i) {
        const size_t size = 100 + 50 * i;
        blocks[i] = static_cast<char *>(malloc(size));
        memset(blocks[i], 'a' + i, size);
        const uintptr_t at = reinterpret_cast<uintptr_t>(blocks[i]);
        if (at < lowest) lowest = at;
        if (at + size > highest_end) highest_end = at + size;
    }
    for (int i = 0; i < 8; i += 2) free(blocks[i]);
    blocks[1] = static_cast<char *>(realloc(blocks[1], 1000));
    int intact = 0;
    for (int i = 1; i < 8; i += 2) intact += blocks[i][0] == 'a' + i && blocks[i][99] == 'a' + i;
    Node *list = nullptr;
    for (int v = 0; v < 20; ++v) {
        Node *n = new (std::nothrow) Node(v);
        n->next = list;
        list = n;
    }
    int sum = 0;
    while (list) {
        Node *next = list->next;
        sum += list->value;
        delete list;
        list = next;
    }
    for (int i = 1; i < 8; i += 2) free(blocks[i]);
    printf("heap %d intact, list sum %d, blocks %08lx to %08lx\r\n", intact, sum,
           static_cast<unsigned long>(lowest), static_cast<unsigned long>(highest_end));
}

void text() {
    int values[] = {42, -7, 1000, 3, -7, 0, 19};
    qsort(values, sizeof values / sizeof values[0], sizeof values[0], compare);
    int a = 0;
    float f = 0;
    char word[8] = {};
    const int n = sscanf("123 4.25 corvale", "%d %f %7s", &a, &f, word);
    printf("qsort %d %d %d %d %d %d %d; sscanf %d: %d %.2f %s\r\n", values[0], values[1], values[2],
           values[3], values[4], values[5], values[6], n, a, static_cast<double>(f), word);
}

}  // namespace

extern "C" int main(void) {
    console_start(kHclk, 0x40, false);
    numbers();
    jumps();
    heap();
    text();
    printf("done\r\n");
    for (;;) __WFI();
}
