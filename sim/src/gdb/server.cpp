/*
 * Runs one GDB session on a connected socket with two threads. The reader thread in read_loop
 * turns bytes into events and hands them to state_ under mutex_; the thread in serve takes packets
 * from there one at a time, acknowledges them, and lets handle act on the target and reply.
 * Because reading goes on during target_.resume, an interrupt, a hang-up or a stop request can
 * halt a running board. The reader notifies changed_ after it updates state_, which is what wakes
 * next_packet and send. Call serve once: it starts the thread that the destructor joins.
 */
#include "gdb/server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <vector>

#include <fmt/format.h>

#include "gdb/registers.h"

namespace corvale::sim::gdb {
namespace {

using Kind = PacketReader::Event::Kind;

// GDB's own signal numbers, as T packets carry them.
constexpr unsigned kSigInt = 2, kSigTrap = 5, kSigSegv = 11;
// Counts resends after the first try, so six sends in all.
constexpr unsigned kResends = 5;           // a packet the client keeps refusing is given up
constexpr std::size_t kOutputChunk = 200;  // console bytes per O packet
constexpr int kStopPollMs = 50;            // how often a waiting session looks at stop_requested
constexpr auto kLastAckBound = std::chrono::seconds(1);  // for the reply that ends a session

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// "addr,len" (up to `end`, or the whole text).
bool parse_range(std::string_view text, std::uint32_t &address, std::uint32_t &length) {
    const auto comma = text.find(',');
    return comma != std::string_view::npos && parse_hex(text.substr(0, comma), address) &&
           parse_hex(text.substr(comma + 1), length);
}

// A thread id as H and T give it: 0 (any), -1 (all) or our one thread.
bool our_thread(std::string_view id) {
    return id == "0" || id == "-1" || id == "1" || id == "01";
}

}  // namespace

Server::Server(int fd, DebugTarget &target, std::function<bool()> stop_requested)
    : fd_(fd), target_(target), stop_requested_(std::move(stop_requested)) {
    target_.while_running([this] { forward_output(); });
}

Server::~Server() {
    // Order matters: first the target loses its pointer to this object, then the shutdown wakes
    // the reader out of poll or recv, and only then can the join finish. The descriptor itself is
    // left open for its owner to close.
    target_.while_running({});
    ::shutdown(fd_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
}

// True means recv should be called, for data, hang-up or error alike; false means stop_requested_
// turned true. Must be called without mutex_, which state_stopping takes.
bool Server::wait_readable() {
    pollfd ready{fd_, POLLIN, 0};
    for (;;) {
        // Once the stop is recorded the callback is no longer asked, or this would return false
        // again and again and read_loop would spin instead of reading the last acknowledgement.
        // With nothing to ask, poll waits without a limit.
        const bool polling = stop_requested_ && !state_stopping();
        if (polling && stop_requested_()) return false;
        const int n = ::poll(&ready, 1, polling ? kStopPollMs : -1);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // recv reports it
    }
}

bool Server::state_stopping() {
    std::lock_guard lock(mutex_);
    return state_.stopping();
}

// Body of the reader thread. It ends only when recv reports a hang-up or an error, which the
// shutdown in serve or the destructor brings about too.
void Server::read_loop() {
    PacketReader reader;
    std::vector<PacketReader::Event> events;
    char buffer[4096];
    for (;;) {
        if (!wait_readable()) {
            // Still reading after this: the reply that tells GDB is acknowledged as usual.
            std::lock_guard lock(mutex_);
            // state_ says whether the target has to be halted for this. The request is made under
            // mutex_, so it cannot fall after the end_run and cancel_halt in resume and hit the
            // next run.
            if (state_.on_stop_request()) target_.request_halt();
            changed_.notify_all();
            continue;
        }
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        std::lock_guard lock(mutex_);
        if (n <= 0) {
            if (state_.on_hang_up()) target_.request_halt();
            changed_.notify_all();
            return;
        }
        events.clear();
        reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)), events);
        for (auto &e : events) {
            if (state_.on_event(std::move(e))) target_.request_halt();
        }
        changed_.notify_all();
    }
}

std::optional<SessionState::Incoming> Server::next_packet() {
    std::unique_lock lock(mutex_);
    // `stopping` is here so that an idle session ends without another packet from GDB. serve takes
    // an empty result for the end of the session.
    changed_.wait(lock, [&] { return state_.has_input() || state_.closed() || state_.stopping(); });
    return state_.take();
}

// The socket may take only part of the bytes, so the rest is tried again. MSG_NOSIGNAL makes a
// closed connection an error return instead of a SIGPIPE that would end the process.
bool Server::write_raw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Sends a payload and, in ack mode, waits for the '+' or '-' that the reader thread passes on
// through state_. It must not be called with mutex_ held. No caller here looks at the result; a
// lost connection is noticed when serve next waits for a packet or acknowledges one.
bool Server::send(std::string_view payload) {
    const std::string packet = frame(payload);
    for (unsigned attempt = 0; attempt <= kResends; ++attempt) {
        if (ack_mode_) {
            // Announced before the write: the reader could otherwise see the answer before this
            // thread had said that it expects one.
            std::lock_guard lock(mutex_);
            state_.expect_ack();
        }
        if (!write_raw(packet)) return false;
        if (!ack_mode_) return true;
        std::unique_lock lock(mutex_);
        const auto answered = [&] { return state_.ack_answer() || state_.closed(); };
        changed_.wait(lock, [&] { return answered() || state_.stopping(); });
        // Stopping: a silent client gets a moment to answer, then the session ends anyway.
        if (!answered()) changed_.wait_for(lock, kLastAckBound, answered);
        const std::optional<bool> answer = state_.ack_answer();
        state_.end_ack_wait();
        if (!answer) return false;  // the client went away
        if (*answer) return true;
    }
    return false;
}

SessionEnd Server::serve() {
    reader_ = std::thread([this] { read_loop(); });
    for (;;) {
        auto incoming = next_packet();
        if (!incoming) {
            ::shutdown(fd_, SHUT_RDWR);
            std::lock_guard lock(mutex_);
            return state_.stopping() ? SessionEnd::Ended : SessionEnd::Disconnected;
        }
        if (incoming->bad) {
            // '-' asks GDB to send the packet again. Without acknowledgements a bad packet is
            // skipped in silence.
            if (ack_mode_ && !write_raw("-")) return SessionEnd::Disconnected;
            continue;
        }
        // Goes out before the packet is handled, since handling a continue may take as long as the
        // board runs.
        if (ack_mode_ && !write_raw("+")) return SessionEnd::Disconnected;
        const auto end = handle(incoming->payload);
        {
            std::lock_guard lock(mutex_);
            state_.finish();
        }
        if (end) {
            ::shutdown(fd_, SHUT_RDWR);
            return *end;
        }
    }
}

// Acts on one packet by its first character. A value is returned only when the session is over;
// otherwise the reply has been sent and serve goes on. An empty reply is the protocol's way to say
// that a packet is not supported.
std::optional<SessionEnd> Server::handle(const std::string &packet) {
    if (packet.empty()) {
        send("");
        return std::nullopt;
    }
    const std::string_view args = std::string_view(packet).substr(1);
    std::optional<SessionEnd> end;
    switch (packet[0]) {
        case '?':
            send(stop_reply());
            break;
        case 'g':
            send(read_all_registers_hex(target_));
            break;
        case 'G':
            send(write_all_registers_hex(target_, args) ? "OK" : "E01");
            break;
        case 'p': {
            // The number is hex and indexes the register table: "p1f" is 31, which is d8. An
            // unreadable number and an unknown one both end as an empty string, hence E01.
            std::uint32_t number = 0;
            const std::string hex =
                parse_hex(args, number) ? read_register_hex(target_, number) : "";
            send(hex.empty() ? "E01" : hex);
            break;
        }
        case 'P': {
            const auto eq = args.find('=');
            std::uint32_t number = 0;
            const bool ok = eq != std::string_view::npos && parse_hex(args.substr(0, eq), number) &&
                            write_register_hex(target_, number, args.substr(eq + 1));
            send(ok ? "OK" : "E01");
            break;
        }
        case 'm':
            read_memory(packet);
            break;
        case 'M':
            write_memory(packet, false);
            break;
        case 'X':
            write_memory(packet, true);
            break;
        case 'c':
        case 's': {
            // No address means going on from the current PC. resume sends the reply itself, when
            // the board stops.
            std::optional<std::uint32_t> address;
            std::uint32_t a = 0;
            if (!args.empty()) {
                if (!parse_hex(args, a)) {
                    send("E01");
                    break;
                }
                address = a;
            }
            return resume(packet[0] == 's', address);
        }
        case 'C':
        case 'S': {
            // The signal is dropped: the board has nothing to deliver it to.
            std::optional<std::uint32_t> address;
            std::uint32_t a = 0;
            const auto semi = args.find(';');
            if (semi != std::string_view::npos) {
                if (!parse_hex(args.substr(semi + 1), a)) {
                    send("E01");
                    break;
                }
                address = a;
            }
            return resume(packet[0] == 'S', address);
        }
        case 'Z':
        case 'z':
            breakpoint(packet, packet[0] == 'Z');
            break;
        case 'D':
            send("OK");
            return SessionEnd::Detached;
        case 'k':
            return SessionEnd::Killed;
        case 'H':
            send(args.size() >= 2 && our_thread(args.substr(1)) ? "OK" : "E01");
            break;
        case 'T':
            send(our_thread(args) ? "OK" : "E01");
            break;
        case 'q':
        case 'Q':
            query(packet);
            break;
        case 'v':
            vpacket(packet, end);
            return end;
        default:
            send("");
    }
    return std::nullopt;
}

void Server::query(const std::string &packet) {
    const std::string_view p = packet;
    if (starts_with(p, "qSupported")) {
        // Remembered for stop_reply, which may name a breakpoint as the reason only to a client
        // that announced it understands that.
        client_swbreak_ = p.find("swbreak+") != std::string_view::npos;
        client_hwbreak_ = p.find("hwbreak+") != std::string_view::npos;
        send(
            fmt::format("PacketSize={:x};qXfer:features:read+;swbreak+;hwbreak+;QStartNoAckMode+;"
                        "vContSupported+",
                        kPacketSize));
    } else if (starts_with(p, "qXfer:features:read:")) {
        // qXfer:features:read:ANNEX:OFFSET,LENGTH
        const std::string_view rest = p.substr(20);
        const auto colon = rest.find(':');
        std::uint32_t offset = 0, length = 0;
        if (colon == std::string_view::npos ||
            !parse_range(rest.substr(colon + 1), offset, length)) {
            send("E01");
        } else if (rest.substr(0, colon) != "target.xml") {
            send("E00");
        } else {
            const std::string &xml = target_xml();
            // An offset at or past the end gets 'l' with no data, so the subtraction below cannot
            // wrap.
            if (offset >= xml.size()) {
                send("l");
            } else {
                // Escaping may double a byte: keep the reply inside the packet size.
                const std::size_t take =
                    std::min({std::size_t{length}, xml.size() - offset, (kPacketSize - 1) / 2});
                // 'm' promises more and 'l' marks the last part. The offset counts bytes before
                // escaping, so escapes do not disturb GDB's next request.
                const char more = offset + take < xml.size() ? 'm' : 'l';
                send(more + escape_binary(std::string_view(xml).substr(offset, take)));
            }
        }
    } else if (starts_with(p, "qRcmd,")) {
        monitor(p.substr(6));
    } else if (p == "qAttached" || starts_with(p, "qAttached:")) {
        send("1");  // quitting GDB detaches, and the board runs on
    } else if (p == "qC") {
        // There is one thread, numbered 1: qC, the thread list, our_thread and the stop reply have
        // to agree on it.
        send("QC1");
    } else if (p == "qfThreadInfo") {
        send("m1");
    } else if (p == "qsThreadInfo") {
        send("l");
    } else if (p == "qOffsets") {
        send("Text=0;Data=0;Bss=0");
    } else if (p == "QStartNoAckMode") {
        send("OK");  // still acknowledged; from the next packet on, none
        ack_mode_ = false;
    } else {
        send("");
    }
}

void Server::vpacket(const std::string &packet, std::optional<SessionEnd> &end) {
    const std::string_view p = packet;
    if (p == "vCont?") {
        send("vCont;c;C;s;S");
    } else if (starts_with(p, "vCont;")) {
        // The first action that applies to our thread (or to all) decides; one thread only.
        std::string_view actions = p.substr(6);
        while (!actions.empty()) {
            const auto semi = actions.find(';');
            const std::string_view action = actions.substr(0, semi);
            // Moved on before the tests, so that `continue` reaches the next action. In
            // "vCont;s:1;c" the first action fits our thread and makes a step; the 'c' is not
            // looked at.
            actions =
                semi == std::string_view::npos ? std::string_view{} : actions.substr(semi + 1);
            const auto colon = action.find(':');
            if (colon != std::string_view::npos && !our_thread(action.substr(colon + 1))) continue;
            const char verb = action.empty() ? '\0' : action[0];
            if (verb == 'c' || verb == 'C' || verb == 's' || verb == 'S') {
                end = resume(verb == 's' || verb == 'S', std::nullopt);
                return;
            }
            send("E01");
            return;
        }
        send("E01");
    } else if (starts_with(p, "vKill")) {
        send("OK");
        end = SessionEnd::Killed;
    } else {
        send("");
    }
}

void Server::read_memory(const std::string &packet) {
    std::uint32_t address = 0, length = 0;
    if (!parse_range(std::string_view(packet).substr(1), address, length)) {
        send("E01");
        return;
    }
    // Each byte takes two digits, and '$', '#' and the two checksum digits take four. The cap also
    // bounds the buffer, whatever length the client names.
    length = std::min<std::uint32_t>(length, (kPacketSize - 4) / 2);
    std::vector<std::uint8_t> bytes(length);
    // GDB takes the readable start of a range that runs into unreadable memory.
    const std::size_t good = length ? target_.read_memory(address, length, bytes.data()) : 0;
    // A zero length gets an empty reply, not an error; E01 is for a range of which nothing could
    // be read.
    send(good || length == 0 ? to_hex(bytes.data(), good) : "E01");
}

void Server::write_memory(const std::string &packet, bool binary) {
    const auto colon = packet.find(':');
    std::uint32_t address = 0, length = 0;
    if (colon == std::string::npos ||
        !parse_range(std::string_view(packet).substr(1, colon - 1), address, length)) {
        send("E01");
        return;
    }
    const std::string_view data = std::string_view(packet).substr(colon + 1);
    std::vector<std::uint8_t> bytes;
    if (binary) {
        const std::string raw = unescape_binary(data);
        bytes.assign(raw.begin(), raw.end());
    } else if (!from_hex(data, bytes)) {
        send("E01");
        return;
    }
    // `length` counts decoded bytes, so the check has to come after decoding. It also makes sure
    // that the buffer holds as many bytes as the target is told to take.
    if (bytes.size() != length) {
        send("E01");
        return;
    }
    // A zero length is answered OK without touching the target; GDB sends an empty X to find out
    // whether X is supported.
    send(length == 0 || target_.write_memory(address, bytes.data(), length) ? "OK" : "E01");
}

void Server::breakpoint(const std::string &packet, bool insert) {
    // Z<type>,<address>,<kind>[;conditions]: conditions are GDB's to evaluate, not ours.
    std::string_view args = std::string_view(packet).substr(1);
    args = args.substr(0, args.find(';'));
    const auto comma = args.find(',');
    std::uint32_t address = 0, length = 0;
    // The type must be exactly one character, which also makes args[0] and substr(2) valid.
    if (comma != 1 || !parse_range(args.substr(2), address, length)) {
        send("E01");
        return;
    }
    bool ok = false;
    switch (args[0]) {
        case '0':
        case '1': {
            const BreakKind kind = args[0] == '0' ? BreakKind::Software : BreakKind::Hardware;
            // Bit 0 of a code address is the Thumb mark and not part of the location. Insert and
            // remove clear it alike, so 0x08000101 and 0x08000100 name one breakpoint.
            ok = insert ? target_.insert_breakpoint(kind, address & ~1u)
                        : target_.remove_breakpoint(kind, address & ~1u);
            break;
        }
        case '2':
        case '3':
        case '4': {
            const WatchKind kind = args[0] == '2'   ? WatchKind::Write
                                   : args[0] == '3' ? WatchKind::Read
                                                    : WatchKind::Access;
            ok = insert ? target_.insert_watchpoint(kind, address, length)
                        : target_.remove_watchpoint(kind, address, length);
            break;
        }
        default:
            send("");  // a kind of point we do not offer
            return;
    }
    send(ok ? "OK" : "E01");
}

// Runs or steps the board and reports why it stopped. The order is fixed: start_run, the run
// itself without mutex_ so that the reader can pass on an interrupt, end_run, pending console
// text, then the stop reply.
std::optional<SessionEnd> Server::resume(bool step, std::optional<std::uint32_t> address) {
    if (address) target_.write_register(CoreRegister::Pc, *address & ~1u);
    {
        std::lock_guard lock(mutex_);
        // A halt may already be due when the run starts; asking for it under the lock leaves no
        // gap between this and what the reader does next.
        if (state_.start_run()) target_.request_halt();
    }
    StopEvent stop;
    try {
        stop = target_.resume(step);
    } catch (const std::exception &e) {
        // An exception becomes a fault stop, so GDB gets its reply and the session stays open for
        // looking at the board.
        stop.kind = StopEvent::Kind::Fault;
        stop.message = fmt::format("the board failed: {}", e.what());
        stop.pc = target_.read_register(CoreRegister::Pc);
    }
    bool closed = false, stopped = false;
    {
        // Stopped: an interrupt from now on is stale, and so is a request it left.
        std::lock_guard lock(mutex_);
        state_.end_run();
        target_.cancel_halt();
        closed = state_.closed();
        stopped = state_.stopping();
    }
    if (closed && !stopped) return SessionEnd::Disconnected;
    send_output(target_.take_output());
    if (!stop.message.empty()) send_output("corvale-sim: " + stop.message + "\n");
    if (stopped || stop.kind == StopEvent::Kind::Ended) {
        send("W00");  // GDB says the program exited; corvale-sim exits 0 as well
        return SessionEnd::Ended;
    }
    // Kept for a later '?', and set first because stop_reply reads it.
    last_stop_ = stop;
    send(stop_reply());
    return std::nullopt;
}

// `monitor CMD`: the answer goes to GDB's console in O packets, then OK (E01 for a command we
// do not know, which GDB reports as an error).
void Server::monitor(std::string_view hex_command) {
    std::vector<std::uint8_t> bytes;
    // The command comes in hex: "7265736574" is "reset".
    if (!from_hex(hex_command, bytes)) {
        send("E01");
        return;
    }
    std::string command(bytes.begin(), bytes.end());
    while (!command.empty() && command.back() == ' ') command.pop_back();
    if (command == "help") {
        send_output(
            "corvale-sim monitor commands:\n"
            "  reset    reset the board (every model too) and stay halted at the reset handler\n"
            "  halt     halt the target (it is halted whenever GDB takes a command)\n"
            "  help     this list\n");
    } else if (command == "reset" || command == "reset halt") {
        if (!target_.reset()) {
            send_output("corvale-sim: this target cannot be reset\n");
            send("E01");
            return;
        }
        // The stop before the reset no longer describes the board; with none recorded, '?' answers
        // a plain SIGTRAP.
        last_stop_.reset();
        send_output(fmt::format(
            "corvale-sim: board reset, halted at 0x{:08x} (maint flush register-cache shows it)\n",
            target_.read_register(CoreRegister::Pc)));
    } else if (command == "halt") {
        send_output(fmt::format("corvale-sim: halted at 0x{:08x}\n",
                                target_.read_register(CoreRegister::Pc)));
    } else {
        send_output(fmt::format(
            "corvale-sim: unknown monitor command '{}' (monitor help lists them)\n", command));
        send("E01");
        return;
    }
    send("OK");
}

// GDB takes O packets while it waits for a stop reply. They go out without waiting for their
// acknowledgement: the run goes on meanwhile, and the '+' that comes is one nobody waits for.
void Server::forward_output() {
    // Called by the target during a run, through while_running. It gives up at the first failed
    // write, as the reader sees a hang-up on its own.
    const std::string text = target_.take_output();
    for (std::size_t at = 0; at < text.size(); at += kOutputChunk) {
        if (!write_raw(frame("O" + to_hex(std::string_view(text).substr(at, kOutputChunk)))))
            return;
    }
}

// Unlike forward_output this waits for each acknowledgement in ack mode. 450 bytes go out as 200,
// 200 and 50; empty text sends nothing.
void Server::send_output(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); at += kOutputChunk) {
        send("O" + to_hex(text.substr(at, kOutputChunk)));
    }
}

// Builds the T packet from the last stop; with none recorded it reports SIGTRAP without a reason.
// The values of Pc and Sp serve as table numbers, so they have to equal the positions of pc and
// sp, 15 and 13. A software breakpoint gives "T05swbreak:;thread:1;" and then the two registers.
std::string Server::stop_reply() {
    unsigned signal = kSigTrap;
    std::string reason;
    if (last_stop_) {
        const StopEvent &s = *last_stop_;
        switch (s.kind) {
            case StopEvent::Kind::Breakpoint:
                if (s.breakpoint == BreakKind::Software && client_swbreak_) reason = "swbreak:;";
                if (s.breakpoint == BreakKind::Hardware && client_hwbreak_) reason = "hwbreak:;";
                break;
            case StopEvent::Kind::Watchpoint: {
                const char *name = s.watch == WatchKind::Write  ? "watch"
                                   : s.watch == WatchKind::Read ? "rwatch"
                                                                : "awatch";
                // The address is a plain hex number, not in memory order as register values are:
                // "watch:20000010;".
                reason = fmt::format("{}:{:x};", name, s.data_address);
                break;
            }
            case StopEvent::Kind::Interrupted:
                signal = kSigInt;
                break;
            case StopEvent::Kind::Fault:
                signal = kSigSegv;
                break;
            case StopEvent::Kind::Step:
            case StopEvent::Kind::Parked:
            case StopEvent::Kind::Ended:
                break;
        }
    }
    // The PC and SP go along, which saves GDB two register reads per stop.
    return fmt::format("T{:02x}{}thread:1;{:02x}:{};{:02x}:{};", signal, reason,
                       static_cast<unsigned>(CoreRegister::Pc),
                       read_register_hex(target_, static_cast<unsigned>(CoreRegister::Pc)),
                       static_cast<unsigned>(CoreRegister::Sp),
                       read_register_hex(target_, static_cast<unsigned>(CoreRegister::Sp)));
}

}  // namespace corvale::sim::gdb
