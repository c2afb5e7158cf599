// corvale-sim --web's HTTP side (cpp-httplib): the page's files, the event stream and the
// controls. Listens on 127.0.0.1 only; refuses (403) requests whose Host or Origin is not its own
// (guard.h); serves nothing from the file system.
//
//   GET  /, /*.js, /*.css       the page (assets.h)
//   GET  /api/events            Server-Sent Events: hello (the page's id), frame, console, note
//   GET  /api/config            the panel picture's style (view/png.h), the server's limits
//   POST /api/control           {"action": "run"|"pause"|"step"|"reset"} or {"pace": NAME}
//   POST /api/tilt              {"g": [x, y, z]}: what the sensor measures from now on
//   POST /api/button            {"pressed": bool}: the user button B1
//   POST /api/console           {"text": "..."}: bytes for USART2's receiver
//   POST /api/take-control      this page drives from now on
// A control from a page that does not drive the board (header X-Corvale-Page: its id) is
// refused with 409 while pages are attached.
#pragma once

#include <cstdint>
#include <memory>

#include "server/board_runner.h"
#include "server/broadcast.h"

namespace corvale::sim::server {

class WebServer {
  public:
    static constexpr std::size_t kMaxPages = 16;  // event streams at once; each holds a thread

    WebServer(BoardRunner &runner, Broadcast &broadcast);
    ~WebServer();
    // Binds 127.0.0.1:port (0: a free port) and returns the port; throws std::runtime_error.
    std::uint16_t bind(std::uint16_t port);
    void listen();  // serves until stop()
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvale::sim::server
