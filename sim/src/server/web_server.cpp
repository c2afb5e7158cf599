#include "server/web_server.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/assets.h"
#include "server/guard.h"
#include "server/web_api.h"

namespace corvale::sim::server {

namespace {

constexpr auto kEventWait = std::chrono::seconds(1);        // a keep-alive comment after this quiet
constexpr std::size_t kThreads = WebServer::kMaxPages + 8;  // the streams, and room for requests
constexpr std::size_t kLargestBody = 64 * 1024;
constexpr int kStallSeconds = 2;        // a page's stream that takes nothing so long is dropped
constexpr int kSendBuffer = 64 * 1024;  // bytes on their way to one page, at most

void refuse(httplib::Response &res, int status, const std::string &why) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
}

}  // namespace

struct WebServer::Impl {
    BoardRunner &runner;
    Broadcast &broadcast;
    httplib::Server http;
    std::uint16_t port = 0;
    std::atomic<std::size_t> streams{0};

    Impl(BoardRunner &r, Broadcast &b) : runner(r), broadcast(b) {}

    httplib::Server::HandlerResponse guard(const httplib::Request &req, httplib::Response &res) {
        const bool origin_ok =
            !req.has_header("Origin") || origin_allowed(req.get_header_value("Origin"), port);
        if (host_allowed(req.get_header_value("Host"), port) && origin_ok)
            return httplib::Server::HandlerResponse::Unhandled;
        refuse(res, 403,
               origin_ok ? "this server answers only to its own host name"
                         : "requests from other sites' pages are refused");
        return httplib::Server::HandlerResponse::Handled;
    }

    void serve_asset(const httplib::Request &req, httplib::Response &res) {
        const Asset *asset = find_asset(req.path);
        if (asset == nullptr) return refuse(res, 404, "no such file");
        res.set_content(reinterpret_cast<const char *>(asset->bytes), asset->size,
                        content_type(asset->path));
        res.set_header("Cache-Control", "no-cache");
    }

    void events(httplib::Response &res) {
        if (streams.fetch_add(1) >= WebServer::kMaxPages) {
            streams.fetch_sub(1);
            return refuse(res, 503, fmt::format("at most {} pages at once", WebServer::kMaxPages));
        }
        const std::uint64_t id = broadcast.attach();
        broadcast.send_to(id, Broadcast::message("hello", nlohmann::json{{"page", id}}.dump()));
        runner.call([](BoardRunner &r) { r.publish(); });  // the new page sees the panel at once
        res.set_header("Cache-Control", "no-cache");
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, id](std::size_t, httplib::DataSink &sink) {
                const auto pending = broadcast.take(id, kEventWait);
                if (!pending) return false;
                const std::string &out = pending->empty() ? std::string(":\n\n") : *pending;
                return sink.write(out.data(), out.size());
            },
            [this, id](bool) {
                broadcast.detach(id);
                streams.fetch_sub(1);
            });
    }

    void routes() {
        http.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
            return guard(req, res);
        });
        http.Get("/api/events",
                 [this](const httplib::Request &, httplib::Response &res) { events(res); });
        http.Get(R"(/[A-Za-z0-9_.\-]*)", [this](const httplib::Request &req,
                                                httplib::Response &res) { serve_asset(req, res); });
        add_api_routes(http, runner, broadcast);
        http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
            if (res.body.empty())
                refuse(res, res.status, fmt::format("HTTP status {}", res.status));
        });
    }
};

WebServer::WebServer(BoardRunner &runner, Broadcast &broadcast)
    : impl_(std::make_unique<Impl>(runner, broadcast)) {
    impl_->http.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    impl_->http.set_payload_max_length(kLargestBody);
    // A page that stops reading holds only its own stream, and only this long: the library's
    // write timeout bounds its wait for room, and the socket's own a send that blocks on a
    // full buffer (accepted sockets take both options from the listening one). The small send
    // buffer keeps few frames in flight, so a slow page gets fresh ones, not stale ones.
    impl_->http.set_write_timeout(kStallSeconds, 0);
    impl_->http.set_socket_options([](socket_t sock) {
        const int on = 1;
        const int buffer = kSendBuffer;
        const timeval stall{kStallSeconds, 0};
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    });
    impl_->routes();
}

WebServer::~WebServer() = default;

std::uint16_t WebServer::bind(std::uint16_t port) {
    const int bound = port == 0 ? impl_->http.bind_to_any_port("127.0.0.1")
                                : (impl_->http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) throw std::runtime_error(fmt::format("cannot listen on 127.0.0.1:{}", port));
    impl_->port = static_cast<std::uint16_t>(bound);
    return impl_->port;
}

void WebServer::listen() {
    impl_->http.listen_after_bind();
}

void WebServer::stop() {
    impl_->broadcast.close();
    impl_->http.stop();
}

}  // namespace corvale::sim::server
