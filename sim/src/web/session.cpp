#include "web/session.h"

#include <stdexcept>

namespace corvale::sim::web {

struct Session::Run {};

Session::Session(std::string elf_path, BoardOptions options, HistoryLimits limits)
    : elf_path_(std::move(elf_path)), options_(options), limits_(limits) {
    throw std::logic_error("Session: not built yet");
}
Session::~Session() = default;

}  // namespace corvale::sim::web
