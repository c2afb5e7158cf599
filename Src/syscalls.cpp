// The system calls newlib needs, for a machine with one output-only console and no files,
// processes or signals. Every descriptor is the console; the answers do not depend on it.

#include <errno.h>
#include <sys/stat.h>

extern "C" {

int __io_putchar(int ch);                      // the console's character sink
int __io_getchar(void) __attribute__((weak));  // a character source; none is linked here

int _read(int file, char *ptr, int len) __attribute__((weak));
int _write(int file, char *ptr, int len) __attribute__((weak));
int _getpid(void);
int _kill(int pid, int sig);
[[noreturn]] void _exit(int status);
int _close(int file);
int _fstat(int file, struct stat *st);
int _isatty(int file);
int _lseek(int file, int ptr, int dir);

int _getpid(void) {
    return 1;
}

int _kill(int pid, int sig) {
    (void)pid;
    (void)sig;
    errno = EINVAL;
    return -1;
}

// No exit handlers, no flushing: the processor spins here until reset.
void _exit(int status) {
    (void)_kill(status, -1);
    for (;;) {
    }
}

// Without a character source there is nothing to read: report end of input rather than call
// through a null pointer.
int _read(int file, char *ptr, int len) {
    (void)file;
    if (__io_getchar == nullptr) return 0;
    for (int DataIdx = 0; DataIdx < len; DataIdx++) {
        *ptr++ = static_cast<char>(__io_getchar());
    }
    return len;
}

int _write(int file, char *ptr, int len) {
    (void)file;
    for (int DataIdx = 0; DataIdx < len; DataIdx++) {
        // As an unsigned byte: 0xFF must arrive as 255, not as -1.
        (void)__io_putchar(static_cast<unsigned char>(*ptr++));
    }
    return len;
}

int _close(int file) {
    (void)file;
    return -1;
}

// A character device: newlib then line-buffers the stream. No other field is written.
int _fstat(int file, struct stat *st) {
    (void)file;
    st->st_mode = S_IFCHR;
    return 0;
}

int _isatty(int file) {
    (void)file;
    return 1;
}

int _lseek(int file, int ptr, int dir) {
    (void)file;
    (void)ptr;
    (void)dir;
    return 0;
}

}  // extern "C"
