// Test image with an empty .data: the run-time support and a main that only returns, so the
// reset sequence's copy loop must do no pass and the image still boot. (.bss keeps the few words
// of the toolchain's start files.)

extern "C" {
// Every image is linked with -u _printf_float to keep newlib's float formatting. Defining the
// name here satisfies that reference without the formatter, whose state would fill .data.
void _printf_float(void) {}

int __io_putchar(int ch) {
    return ch;
}  // the console sink the system calls need

int main(void) {
    return 0;
}
}
