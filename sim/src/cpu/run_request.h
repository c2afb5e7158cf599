// Why the engine's current pass should end: set by the hook or check that found the reason,
// with what the run loop (cpu/run.cpp) needs to act on it, and cleared by the loop before each
// pass. A stop's first reason stands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "corvale/sim/board.h"

namespace corvale::sim {

struct Block;

class RunRequest {
  public:
    enum class Kind {
        None,
        Stop,
        Exception,
        Fault,
        Split,
        ExceptionReturn,
        Interpret,
        Synchronous,  // SVC: taken or escalated
        Sleep,
        Reset,
        Retranslate,  // Unicorn's code for retranslate_from()-retranslate_to() lacks new hooks
        Resume,       // the board ran an instruction itself: go on from the PC
        HandBack      // the board's own engine ends its run at the next block (CCR changed)
    };
    // A fault found by a hook or check, for the exception model to escalate and enter.
    struct Fault {
        unsigned kind = 0;  // kUsageFault, kBusFault, kHardFault (BKPT)
        std::uint32_t cfsr = 0, hfsr = 0;
        std::optional<std::uint32_t> bfar;
        std::uint32_t pc = 0;  // the faulting instruction: the stacked return address
        std::string detail;
        bool thumb = true;  // EPSR.T as stacked: clear for INVSTATE, a fault of T being clear
    };

    Kind kind() const { return kind_; }
    bool none() const { return kind_ == Kind::None; }
    bool stopping() const { return kind_ == Kind::Stop; }
    void clear() { kind_ = Kind::None; }

    void stop(StopReason why) {
        if (kind_ == Kind::Stop) return;  // the first reason stands
        kind_ = Kind::Stop;
        report_ = std::move(why);
    }
    // An asynchronous exception to enter before `return_address`; `synchronous`: SVC's.
    void exception(unsigned number, std::uint32_t return_address, std::string cause,
                   bool synchronous = false) {
        kind_ = synchronous ? Kind::Synchronous : Kind::Exception;
        number_ = number;
        address_ = return_address;
        cause_ = std::move(cause);
    }
    void fault(Fault f) {
        kind_ = Kind::Fault;
        fault_ = std::move(f);
    }
    void exception_return(std::uint32_t exc_return) {
        kind_ = Kind::ExceptionReturn;
        address_ = exc_return;
    }
    void split(std::uint32_t at) {  // run up to `at`, handled at a block's start
        kind_ = Kind::Split;
        address_ = at;
    }
    void sleep(std::uint32_t at) {  // WFI, WFE or SEV at `at`
        kind_ = Kind::Sleep;
        address_ = at;
    }
    void interpret(const Block &from) {
        kind_ = Kind::Interpret;
        interpret_from_ = &from;
    }
    void retranslate(std::uint32_t from, std::uint32_t to) {
        kind_ = Kind::Retranslate;
        address_ = from;
        retranslate_to_ = to;
    }
    void system_reset() { kind_ = Kind::Reset; }
    void resume() { kind_ = Kind::Resume; }
    void hand_back() { kind_ = Kind::HandBack; }

    const StopReason &report() const { return report_; }   // Stop
    unsigned exception_number() const { return number_; }  // Exception, Synchronous
    std::uint32_t return_address() const { return address_; }
    const std::string &cause() const { return cause_; }
    const Fault &pending_fault() const { return fault_; }
    std::uint32_t exc_return() const { return address_; }  // ExceptionReturn
    std::uint32_t at() const { return address_; }          // Split, Sleep
    const Block &interpret_from() const { return *interpret_from_; }
    std::uint32_t retranslate_from() const { return address_; }
    std::uint32_t retranslate_to() const { return retranslate_to_; }

  private:
    Kind kind_ = Kind::None;
    StopReason report_;
    unsigned number_ = 0;
    std::uint32_t address_ = 0;
    std::uint32_t retranslate_to_ = 0;
    std::string cause_;
    Fault fault_;
    const Block *interpret_from_ = nullptr;
};

}  // namespace corvale::sim
