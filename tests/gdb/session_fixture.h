// A server on one end of a socket pair, serving a FakeTarget on its own thread; the test speaks
// the protocol on the other end through a WireClient.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "fake_target.h"
#include "gdb/server.h"
#include "wire_client.h"

namespace corvale::test {

class SessionFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        server_fd_ = fds[0];
        client_fd_ = fds[1];
        client_.emplace(client_fd_);
        server_ = std::make_unique<sim::gdb::Server>(server_fd_, target,
                                                     [this] { return stop_requested.load(); });
        thread_ = std::thread([this] { end_ = server_->serve(); });
    }
    void TearDown() override {
        hang_up();
        server_.reset();
        ::close(server_fd_);
    }

    // Closes the client's end and returns how the session ended.
    std::optional<sim::gdb::SessionEnd> hang_up() {
        if (client_fd_ >= 0) ::close(client_fd_);
        client_fd_ = -1;
        return wait_end();
    }
    // Waits for serve() to return (the session must be ending).
    std::optional<sim::gdb::SessionEnd> wait_end() {
        if (thread_.joinable()) thread_.join();
        return end_;
    }
    WireClient &client() { return *client_; }

    FakeTarget target;
    std::atomic<bool> stop_requested = false;  // what the server polls for a stop signal

  private:
    int server_fd_ = -1, client_fd_ = -1;
    std::optional<WireClient> client_;
    std::unique_ptr<sim::gdb::Server> server_;
    std::thread thread_;
    std::optional<sim::gdb::SessionEnd> end_;
};

}  // namespace corvale::test
