// corvale._board: the board library as the Python layer (corvale/board.py) sees it. Plain values
// cross here (ints, floats, bytes, tuples); names, types and exceptions are the layer's.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unicorn/unicorn.h>

#include <string>
#include <vector>

#include "board/elf_image.h"
#include "devices/mpu9250.h"
#include "devices/scenario.h"
#include "devices/spi_bus.h"
#include "devices/ssd1306.h"
#include "python_board.h"
#include "view/png.h"
#include "view/trace.h"

namespace py = pybind11;
using namespace corvale::sim;
using corvale::sim::python::CallEnd;
using corvale::sim::python::PythonBoard;
using corvale::sim::python::RunEnd;
using corvale::sim::python::Setup;

namespace {

using BoardClass = py::class_<PythonBoard>;

// The length goes along with the pointer, so a zero byte in the data does not end the result
// early.
py::bytes as_bytes(const std::vector<std::uint8_t> &v) {
    return py::bytes(reinterpret_cast<const char *>(v.data()), v.size());
}

// The conversion to std::string keeps the full length, zero bytes included. Each char then becomes
// unsigned again: byte 0xFF may be -1 as a char and ends up as 255.
std::vector<std::uint8_t> from_bytes(const py::bytes &b) {
    const std::string s = b;
    return {s.begin(), s.end()};
}

// The words here are what Python sees as a diagnostic's kind. The switch has no default, so a
// compiler that checks enum switches can point out a new Kind without a word.
const char *diagnostic_kind(Diagnostic::Kind kind) {
    switch (kind) {
        case Diagnostic::Kind::NotModelled:
            return "not_modelled";
        case Diagnostic::Kind::GuestError:
            return "guest_error";
        case Diagnostic::Kind::BusConflict:
            return "bus_conflict";
        case Diagnostic::Kind::BusMode:
            return "bus_mode";
        case Diagnostic::Kind::BaudMismatch:
            return "baud_mismatch";
        case Diagnostic::Kind::Info:
            return "info";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

// Registers the result types before the board's methods are bound, so that the signatures pybind11
// writes into their help text name the Python types. The fields are read-only: a result describes
// a run that is over.
void bind_results(py::module_ &m) {
    py::class_<RunEnd>(m, "RunEnd")
        .def_readonly("kind", &RunEnd::kind)
        .def_readonly("message", &RunEnd::message)
        .def_readonly("pc", &RunEnd::pc)
        .def_readonly("function", &RunEnd::function)
        .def_readonly("exception", &RunEnd::exception)
        .def_readonly("place", &RunEnd::place);
    py::class_<CallEnd>(m, "CallEnd")
        .def_readonly("end", &CallEnd::end)
        .def_readonly("r0", &CallEnd::r0)
        .def_readonly("s0", &CallEnd::s0);
    // Python gets no constructor for a Scenario, only the two factories. The name given to parse
    // defaults to "scenario".
    py::class_<Scenario>(m, "Scenario")
        .def_static("parse", &Scenario::parse, py::arg("text"), py::arg("name") = "scenario")
        .def_static("load", &Scenario::load, py::arg("path"))
        .def("at",
             [](const Scenario &s, double t) {
                 const Vec3 g = s.at(t);
                 return py::make_tuple(g.x, g.y, g.z);
             })
        .def_property_readonly("points", [](const Scenario &s) {
            // Each access builds a new list of (seconds, x, y, z) tuples, so changing the list in
            // Python leaves the scenario as it was.
            py::list out;
            for (const auto &p : s.points())
                out.append(py::make_tuple(p.seconds, p.g.x, p.g.y, p.g.z));
            return out;
        });
}

// Binds construction, the runs and the counters. The run methods and reset claim the board
// themselves; the properties and diagnostics go through idle() instead, so reading one while
// another thread runs the board raises an error.
void bind_runs(BoardClass &c) {
    c.def(py::init([](const std::string &elf, bool sensor, bool panel, double hse_mhz,
                      bool fast_forward, bool hot_code, bool strict, double stuck_after,
                      bool record_bus) {
              // Setup is filled by position, so this order must match its field order. Several
              // neighbours are bools, and two swapped ones would still compile. pybind11 takes
              // ownership of the new object. No py::arg has a default, so Python must pass all
              // nine values and Setup's own defaults do not apply here.
              return new PythonBoard(Setup{elf, sensor, panel, hse_mhz, fast_forward, hot_code,
                                           strict, stuck_after, record_bus});
          }),
          py::arg("elf"), py::arg("sensor"), py::arg("panel"), py::arg("hse_mhz"),
          py::arg("fast_forward"), py::arg("hot_code"), py::arg("strict"), py::arg("stuck_after"),
          py::arg("record_bus"))
        .def("reset", &PythonBoard::reset)
        .def("run_seconds", &PythonBoard::run_seconds)
        .def("run_frames", &PythonBoard::run_frames)
        .def("run_until_address", &PythonBoard::run_until_address)
        .def("run_until_text", &PythonBoard::run_until_text)
        .def("call", &PythonBoard::call)
        .def_property_readonly("cycles", [](PythonBoard &b) { return b.idle().cycles(); })
        .def_property_readonly("seconds", [](PythonBoard &b) { return b.idle().seconds(); })
        .def_property_readonly("instructions",
                               [](PythonBoard &b) { return b.idle().instructions(); })
        .def_property_readonly("hclk_hz", [](PythonBoard &b) { return b.idle().hclk_hz(); })
        .def_property_readonly("pc", [](PythonBoard &b) { return b.idle().reg(UC_ARM_REG_PC); })
        .def_property_readonly("heap_break", [](PythonBoard &b) { return b.idle().heap_break(); })
        .def("diagnostics", [](PythonBoard &b) {
            py::list out;
            // The tuple order (kind, message, pc, address, cycle) is a contract with the code that
            // unpacks it, and differs from the order of the struct's fields. The repeat count is
            // not part of it.
            for (const Diagnostic &d : b.idle().diagnostics()) {
                out.append(
                    py::make_tuple(diagnostic_kind(d.kind), d.message, d.pc, d.address, d.cycle));
            }
            return out;
        });
}

// Binds symbol lookup and raw memory access. Memory crosses as bytes in both directions, without
// any view into the board's own storage.
void bind_memory(BoardClass &c) {
    c.def("symbol",
          [](PythonBoard &b, const std::string &name) -> py::object {
              // An unknown name is an ordinary answer, None, and not an exception. A known one
              // gives (address, size, function).
              const auto info = b.idle().find_symbol_info(name);
              if (!info) return py::none();
              return py::make_tuple(info->address, info->size, info->function);
          })
        .def("function_at", [](PythonBoard &b, std::uint32_t a) { return b.idle().function_at(a); })
        .def("read", [](PythonBoard &b, std::uint32_t address,
                        std::size_t size) { return as_bytes(b.idle().read_memory(address, size)); })
        .def("write", [](PythonBoard &b, std::uint32_t address, const py::bytes &data) {
            // The data is copied into a vector first, so the write does not depend on the Python
            // object's buffer.
            b.idle().write_memory(address, from_bytes(data));
        });
}

// Binds the display, the console, the pins and the analog inputs. The console text is wrapped in
// py::bytes because pybind11 would decode a plain std::string as UTF-8 and fail on serial output
// that is not valid UTF-8.
void bind_panel(BoardClass &c) {
    c.def("panel_lines", &PythonBoard::panel_lines)
        .def("panel_pixels",
             [](PythonBoard &b) {
                 // One checked reference serves both calls below, so the image is asked for at the
                 // cycle of the same stopped board.
                 Board &board = b.idle();
                 const PanelImage image = board.panel().panel_image(board.cycles());
                 // Widens each element of lit to a byte of its own, in the image's order, since
                 // as_bytes takes only a vector of bytes.
                 std::vector<std::uint8_t> pixels(image.lit.begin(), image.lit.end());
                 return as_bytes(pixels);
             })
        .def("panel_ascii",
             [](PythonBoard &b) {
                 Board &board = b.idle();
                 return board.panel().panel_image(board.cycles()).ascii();
             })
        .def("panel_png",
             [](PythonBoard &b, const std::string &path, unsigned scale) {
                 Board &board = b.idle();
                 PngStyle style;
                 style.scale = scale;
                 // A gap is used only when pixels are enlarged: scale 4 gets a gap of 1, scale 1
                 // gets 0.
                 style.gap = scale > 1 ? 1 : 0;
                 write_png(path, board.panel().panel_image(board.cycles()), style);
             })
        .def_property_readonly("frames", [](PythonBoard &b) { return b.idle().panel_uploads(); })
        .def_property_readonly("panel_on",
                               [](PythonBoard &b) { return b.idle().panel().display_on(); })
        .def("console", [](PythonBoard &b) { return py::bytes(b.console()); })
        .def("console_write",
             [](PythonBoard &b, const py::bytes &data) {
                 // The bytes go to UART 2, whose input the PythonBoard constructor opened. Going
                 // through std::string keeps zero bytes in the data.
                 const std::string bytes = data;
                 b.idle().uart_input(2, {bytes.begin(), bytes.end()});
             })
        .def("pin", [](PythonBoard &b,
                       unsigned pin) { return static_cast<int>(b.idle().pins().level(pin)); })
        .def("set_analog", [](PythonBoard &b, const std::string &pin,
                              double volts) { b.idle().set_analog(pin, volts); })
        .def("set_temperature",
             [](PythonBoard &b, double celsius) { b.idle().set_temperature(celsius); });
}

// Binds the motion fed to the sensor and a way to read it back. The setters go through idle(), so
// the motion can be changed between runs but not during one.
void bind_sensor(BoardClass &c) {
    c.def("sensor_constant",
          [](PythonBoard &b, double x, double y, double z) {
              b.idle().sensor().set_constant({x, y, z});
          })
        .def("sensor_scenario",
             [](PythonBoard &b, const Scenario &s) { b.idle().sensor().set_scenario(s); })
        .def("sensor_gentle_tilt",
             [](PythonBoard &b, double period, double degrees) {
                 b.idle().sensor().set_gentle_tilt(period, degrees);
             })
        .def("sensor_tilt",
             [](PythonBoard &b, double dx, double dy) { b.idle().sensor().tilt(dx, dy); })
        .def("sensor_sample", [](PythonBoard &b) {
            // Reads the motion at the board's current cycle, so repeated calls without a run in
            // between ask for the same moment.
            Board &board = b.idle();
            const Vec3 g = board.sensor().sample_at(board.cycles());
            return py::make_tuple(g.x, g.y, g.z);
        });
}

// Python walks the recorded transactions by count and index, which converts only the entries it
// asks for instead of the whole log.
void bind_bus(BoardClass &c) {
    c.def("transaction_count",
          [](PythonBoard &b) { return b.idle().spi_bus().transactions().size(); })
        .def("transaction",
             [](PythonBoard &b, std::size_t i) -> py::object {
                 // A reference to the log, not a copy. It is used only within this call, because
                 // clear_transactions or a later run may change the log.
                 const auto &all = b.idle().spi_bus().transactions();
                 // With 3 transactions recorded, indices 0 to 2 give tuples and 3 gives None. A
                 // negative index never gets here: pybind11 refuses it for an unsigned parameter
                 // with a TypeError.
                 if (i >= all.size()) return py::none();
                 const SpiBus::Transaction &t = all[i];
                 // The order is again a contract with the unpacking side. The data-line flags
                 // cross as a list of bools, while mosi and miso go through as_bytes, since
                 // pybind11 would otherwise turn a byte vector into a list of ints.
                 return py::make_tuple(t.device, t.data_mode, std::vector<bool>(t.dc),
                                       as_bytes(t.mosi), as_bytes(t.miso), t.start, t.end,
                                       trace_json(t));
             })
        .def("clear_transactions", [](PythonBoard &b) { b.idle().spi_bus().clear_transactions(); })
        .def_property(
            "recording", [](PythonBoard &b) { return b.idle().spi_bus().recording(); },
            [](PythonBoard &b, bool on) { b.idle().spi_bus().set_recording(on); });
}

// Maps the library's exceptions to Python ones. Types not caught here leave the translator and
// pybind11 tries its others, which is how the std::runtime_error from idle() becomes a
// RuntimeError and std::invalid_argument a ValueError.
void translate_errors(py::module_ &m) {
    // Static because the translator below captures nothing and still needs this object whenever an
    // error is raised later. In Python, ElfError is a subclass of ValueError.
    static py::exception<ElfError> elf_error(m, "ElfError", PyExc_ValueError);
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const ElfError &e) {
            // A missing image becomes the usual FileNotFoundError, which an "except ElfError" does
            // not catch; other image errors become ElfError.
            if (e.kind() == ElfError::Kind::Missing) {
                PyErr_SetString(PyExc_FileNotFoundError, e.what());
            } else {
                elf_error(e.what());
            }
        } catch (const ScenarioError &e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        } catch (const OutputError &e) {
            PyErr_SetString(PyExc_OSError, e.what());
        }
    });
}

}  // namespace

// Runs once, at import. The result types come before the board class, and the one class object is
// then passed to each bind function, which adds its share of the methods.
PYBIND11_MODULE(_board, m) {
    m.doc() = "The Corvale virtual board library (use the corvale package, not this module)";
    m.attr("PANEL_WIDTH") = PanelImage::kWidth;
    m.attr("PANEL_HEIGHT") = PanelImage::kHeight;
    translate_errors(m);
    bind_results(m);
    BoardClass board(m, "Board");
    bind_runs(board);
    bind_memory(board);
    bind_panel(board);
    bind_sensor(board);
    bind_bus(board);
}
