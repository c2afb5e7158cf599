// corvale-sim as a child process that keeps running while a test talks to it: stdout collected
// in the background, stderr read line by line until the GDB server says where it listens. Every
// wait has a bound, and the process is killed when the object goes, whatever happened.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvale::test {

class SimProcess {
  public:
    explicit SimProcess(const std::vector<std::string> &args);  // corvale-sim's arguments
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // The port from "corvale-sim: GDB server on 127.0.0.1:PORT", or none if the line did not
    // come within the bound (or the process ended first).
    std::optional<std::uint16_t> wait_for_server(unsigned bound_seconds = 60);
    // The exit status, or none if it did not end within the bound (it is then killed).
    std::optional<int> wait_exit(unsigned bound_seconds = 60);

    void signal(int number);  // sends it to the process, if still running

    std::string out();  // everything so far
    std::string err();

  private:
    void drain(int fd, std::string &sink);

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;  // valid once reaped
    int out_fd_ = -1, err_fd_ = -1;
    std::mutex mutex_;
    std::string out_, err_;
    std::thread out_thread_, err_thread_;
};

}  // namespace corvale::test
