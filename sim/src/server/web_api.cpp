/*
 * Turns HTTP requests into jobs for the board thread and their results into JSON or file
 * downloads. Handlers check their input first where they can, then pass a lambda to
 * BoardRunner::call, which hands it the runner. The post() and download() wrappers hold the shared
 * error handling: a helper throws BadRequest with a status, and the wrapper writes the reply.
 * Broadcast decides which page may drive the board.
 */
#include "server/web_api.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "devices/mpu9250.h"
#include "devices/ssd1306.h"
#include "server/board_runner.h"
#include "server/broadcast.h"
#include "server/downloads.h"
#include "view/png.h"

namespace corvale::sim::server {

namespace {

using Json = nlohmann::json;
// Bounds each axis in parse_g() and goes to the page through config(), so both work with the same
// limit.
constexpr double kWidestRangeG = 16.0;  // the MPU9250's ACCEL_FS_SEL = 3
// Counts bytes of UTF-8 text, not characters: 4096 bytes pass and 4097 are refused.
constexpr std::size_t kLargestConsoleInput = 4096;

// A request the server cannot act on: its message goes back as {"error": ...}.
struct BadRequest : std::runtime_error {
    // The HTTP status that the catching handler puts on the response.
    int status;
    BadRequest(int s, const std::string &what) : std::runtime_error(what), status(s) {}
};

// Parsing runs with exceptions off, so bad JSON comes back as a discarded value. Arrays and plain
// values are refused too, because the value() lookups made later throw on anything but an object.
Json body_of(const httplib::Request &req) {
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        throw BadRequest(400, "the body must be a JSON object");
    return body;
}

void check_driver(const httplib::Request &req, const Broadcast &broadcast) {
    const std::uint64_t driver = broadcast.driver();
    if (driver == 0) return;  // no page attached: a script may drive
    // A missing header reads as an empty string, which matches no id, so a script without it is
    // refused while a page drives. The ids are compared as text: "07" does not match 7.
    const std::string page = req.get_header_value("X-Corvale-Page");
    if (page != std::to_string(driver))
        throw BadRequest(409, "another page drives the board (take control to drive it here)");
}

Vec3 parse_g(const Json &body) {
    // A missing "g" becomes null and fails the array test below, so it gets the same 400 as a
    // malformed one.
    const Json &g = body.value("g", Json());
    if (!g.is_array() || g.size() != 3) throw BadRequest(400, "g must be [x, y, z] in g");
    Vec3 v{};
    double *axes[] = {&v.x, &v.y, &v.z};
    for (std::size_t i = 0; i < 3; ++i) {
        // The type test comes first because get<double>() throws on a string. The limit itself is
        // allowed: 16 and -16 pass, 16.5 does not.
        if (!g[i].is_number() || !std::isfinite(g[i].get<double>()) ||
            std::fabs(g[i].get<double>()) > kWidestRangeG)
            throw BadRequest(400, fmt::format("g must be three numbers within ±{}", kWidestRangeG));
        *axes[i] = g[i].get<double>();
    }
    return v;
}

// A body with "pace" is handled as a pace change alone; an "action" beside it is not looked at.
// Names are checked before the job is made, so an unknown one leaves the board as it was.
void control(BoardRunner &runner, const Json &body) {
    if (body.contains("pace")) {
        Pace pace{};
        if (!body["pace"].is_string() || !parse_pace(body["pace"].get<std::string>(), pace))
            throw BadRequest(400, "pace must be realtime, tenth or fast");
        return runner.call([pace](BoardRunner &r) { r.set_pace(pace); });
    }
    // A missing action becomes an empty string and ends at the last throw. One that is not a
    // string makes value() throw a Json::exception, which post() answers with 400.
    const std::string action = body.value("action", "");
    if (action == "run" || action == "pause")
        return runner.call([run = action == "run"](BoardRunner &r) { r.set_running(run); });
    if (action == "step") return runner.call([](BoardRunner &r) { r.step_frame(); });
    if (action == "reset") return runner.call([](BoardRunner &r) { r.reset(); });
    if (action == "live") return runner.call([](BoardRunner &r) { r.live(); });
    throw BadRequest(400, "action must be run, pause, step, reset or live");
}

using Action = std::function<void(const httplib::Request &, const Json &)>;

// A control route: guarded, parsed, acted on; {"ok": true} or {"error": ...}.
void post(httplib::Server &http, const char *path, Broadcast &broadcast, bool driver_only,
          Action action) {
    // The handler runs long after this function has returned. It holds its own copy of the action
    // but only a reference to the broadcast, which must outlive the server's handling of requests.
    http.Post(path, [&broadcast, driver_only, action](const httplib::Request &req,
                                                      httplib::Response &res) {
        try {
            // The driver check precedes parsing, so a page that does not drive gets 409 even when
            // its body is malformed.
            if (driver_only) check_driver(req, broadcast);
            // The body is parsed for every route registered here, so a route that ignores it still
            // needs an object such as {}.
            action(req, body_of(req));
            res.set_content(R"({"ok":true})", "application/json");
        } catch (const BadRequest &e) {
            res.status = e.status;
            res.set_content(Json{{"error", e.what()}}.dump(), "application/json");
        } catch (const Json::exception &e) {
            // Reached when a field has a type that the action's own checks did not rule out.
            res.status = 400;
            res.set_content(Json{{"error", e.what()}}.dump(), "application/json");
        } catch (const std::logic_error &e) {  // what the session cannot do (yet, or now)
            res.status = 409;
            res.set_content(Json{{"error", e.what()}}.dump(), "application/json");
        }
    });
}

// A download the board thread makes: `make` returns the file's bytes.
void download(httplib::Server &http, const char *path, const char *type,
              std::function<std::string(const httplib::Request &)> make) {
    http.Get(path, [type, make](const httplib::Request &req, httplib::Response &res) {
        try {
            // The whole file is built in memory before the response is touched, so a failure
            // leaves no partial download, just the error.
            res.set_content(make(req), type);
        } catch (const BadRequest &e) {
            res.status = e.status;
            res.set_content(Json{{"error", e.what()}}.dump(), "application/json");
        } catch (const std::logic_error &e) {
            res.status = 409;
            res.set_content(Json{{"error", e.what()}}.dump(), "application/json");
        }
    });
}

// The last `seconds` (query parameter) of virtual time up to the moment shown, in cycles.
std::pair<Cycle, Cycle> window(const httplib::Request &req, BoardRunner &r) {
    // Stays 0 when the parameter is missing or not a number, and the range test below then refuses
    // it.
    double seconds = 0;
    try {
        seconds = std::stod(req.get_param_value("seconds"));
    } catch (const std::exception &) {
    }
    // Written as a negated range so that "nan", which stod accepts, is refused as well:
    // comparisons with it are false.
    if (!(seconds > 0 && seconds <= kLongestDownloadSeconds))
        throw BadRequest(
            400, fmt::format("seconds must be above 0 and at most {}", kLongestDownloadSeconds));
    const web::FrameState shown = r.shown();
    const auto span = static_cast<Cycle>(seconds * static_cast<double>(shown.hclk_hz));
    // The span is cut to the cycles that have passed, since the unsigned subtraction would
    // otherwise wrap. At 1000000 Hz, 0.5 s is 500000 cycles; with 300000 shown, the window is 0 to
    // 300000.
    return {shown.cycles - std::min(span, shown.cycles), shown.cycles};
}

unsigned coordinate(const httplib::Request &req, const char *name, unsigned limit) {
    try {
        // Text that does not parse and values at or over the limit end at the same throw. stoul
        // turns "-1" into the largest unsigned long, which the limit refuses.
        const unsigned long v = std::stoul(req.get_param_value(name));
        if (v < limit) return static_cast<unsigned>(v);
    } catch (const std::exception &) {
    }
    throw BadRequest(400, fmt::format("{} must be a pixel coordinate below {}", name, limit));
}

// Reads the defaults of PngStyle, which write_png() also uses when given no style, so page and PNG
// can look alike. A colour of 0x9f, 0xef, 0xff becomes "#9fefff".
Json config() {
    const PngStyle style;
    const auto rgb = [](Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); };
    return {{"scale", style.scale},    {"gap", style.gap},        {"lit", rgb(style.lit)},
            {"dark", rgb(style.dark)}, {"grid", rgb(style.grid)}, {"widest_g", kWidestRangeG}};
}

}  // namespace

// Only registers handlers. They keep references to the runner and the broadcast, so both must live
// as long as the server takes requests.
void add_api_routes(httplib::Server &http, BoardRunner &runner, Broadcast &broadcast) {
    http.Get("/api/config", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(config().dump(), "application/json");
    });
    post(http, "/api/control", broadcast, true,
         [&runner](const httplib::Request &, const Json &body) { control(runner, body); });
    post(http, "/api/tilt", broadcast, true, [&runner](const httplib::Request &, const Json &body) {
        // Parsed before the job is made, so a bad vector is refused without involving the board
        // thread.
        const Vec3 g = parse_g(body);
        runner.call([g](BoardRunner &r) { r.session().tilt(g); });
    });
    post(http, "/api/button", broadcast, true,
         [&runner](const httplib::Request &, const Json &body) {
             if (!body.value("pressed", Json()).is_boolean())
                 throw BadRequest(400, "pressed must be true or false");
             const bool pressed = body["pressed"].get<bool>();
             runner.call([pressed](BoardRunner &r) { r.session().press_button(pressed); });
         });
    post(http, "/api/console", broadcast, true,
         [&runner](const httplib::Request &, const Json &body) {
             if (!body.value("text", Json()).is_string())
                 throw BadRequest(400, "text must be a string");
             const std::string text = body["text"].get<std::string>();
             if (text.size() > kLargestConsoleInput)
                 throw BadRequest(400,
                                  fmt::format("at most {} bytes at once", kLargestConsoleInput));
             runner.call([text](BoardRunner &r) { r.session().type(text); });
         });
    // Open to pages that do not drive, since it only reads. It bypasses post() because a GET
    // carries no JSON body, and so does its own error reply.
    http.Get("/api/pixel", [&runner](const httplib::Request &req, httplib::Response &res) {
        try {
            const unsigned x = coordinate(req, "x", PanelImage::kWidth);
            const unsigned y = coordinate(req, "y", PanelImage::kHeight);
            const auto source =
                runner.call([x, y](BoardRunner &r) { return r.pixel_source(x, y); });
            // A pixel without a known source is no error: the reply is {"source":null}.
            const Json j = source ? Json{{"row", source->row}, {"byte", source->byte}} : Json();
            res.set_content(Json{{"source", j}}.dump(), "application/json");
        } catch (const BadRequest &e) {
            res.status = e.status;
            res.set_content(Json{{"error", e.what()}}.dump(), "application/json");
        }
    });
    post(http, "/api/seek", broadcast, true, [&runner](const httplib::Request &, const Json &body) {
        // Refuses -1 and 1.5, and also 1e6, which the parser stores as a floating-point number.
        if (!body.value("cycle", Json()).is_number_unsigned())
            throw BadRequest(400, "cycle must be a whole number of processor cycles");
        const Cycle cycle = body["cycle"].get<Cycle>();
        runner.call([cycle](BoardRunner &r) { r.seek(cycle); });
    });
    post(http, "/api/continue", broadcast, true, [&runner](const httplib::Request &, const Json &) {
        runner.call([](BoardRunner &r) { r.continue_here(); });
    });
    download(http, "/api/scenario.csv", "text/csv", [&runner](const httplib::Request &) {
        return runner.call([](BoardRunner &r) { return r.session().scenario_text(); });
    });
    download(http, "/api/bus.vcd", "text/plain", [&runner](const httplib::Request &req) {
        // The request can be captured by reference because the handler waits here for the job's
        // string.
        return runner.call([&req](BoardRunner &r) {
            // Worked out inside the job, so the window and the trace come from the same moment of
            // the board.
            const auto [from, to] = window(req, r);
            std::string vcd = bus_vcd(r.session(), from, to);
            r.restart_pacing();
            return vcd;
        });
    });
    download(http, "/api/bus.jsonl", "application/x-ndjson",
             [&runner](const httplib::Request &req) {
                 return runner.call([&req](BoardRunner &r) {
                     const auto [from, to] = window(req, r);
                     std::string trace = bus_trace(r.session(), from, to);
                     r.restart_pacing();
                     return trace;
                 });
             });
    // Not limited to the driver: the page asking is normally one that does not drive yet, and the
    // check would refuse it.
    post(http, "/api/take-control", broadcast, false,
         [&broadcast, &runner](const httplib::Request &req, const Json &) {
             // Stays 0 if the header is missing or unreadable; take_control() then judges that id
             // like any other.
             std::uint64_t page = 0;
             try {
                 page = std::stoull(req.get_header_value("X-Corvale-Page"));
             } catch (const std::exception &) {
             }
             if (!broadcast.take_control(page)) throw BadRequest(400, "no such page attached");
             runner.call([](BoardRunner &r) { r.publish(); });
         });
}

}  // namespace corvale::sim::server
