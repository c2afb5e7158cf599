// QEMU's netduinoplus2 (an STM32F405, Cortex-M4 with FPU) as a second, independent oracle for
// the board's core: runs an image and collects what it prints on USART2.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace corvale::sim::test {

// The qemu-system-arm program on PATH, if there is one.
std::optional<std::string> find_qemu();

// One QEMU run of an image, started at construction so that it runs while the test does other
// work: `-M netduinoplus2 -nographic -monitor none -kernel IMAGE`, USART1 to nothing, USART2
// (the second serial port) to a pipe. The process is killed when the output holds `end`, when
// the time bound passes, or at destruction, whichever comes first.
class QemuRun {
  public:
    QemuRun(const std::string &qemu, const std::string &image, std::string end);
    ~QemuRun();
    QemuRun(const QemuRun &) = delete;
    QemuRun &operator=(const QemuRun &) = delete;

    struct Result {
        bool ended = false;  // `end` was printed
        std::string serial;  // USART2's bytes, up to and with `end`
        std::string error;   // QEMU's own messages (stderr), or why the run failed
    };
    Result wait(unsigned timeout_seconds);

    std::string command() const { return command_; }  // for a failure message

  private:
    void stop();
    std::string end_;
    std::string command_;
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
};

}  // namespace corvale::sim::test
