#pragma once
// The options both programs take: which hardware and device to start with, which port,
// the built-in simulator instead of a board, no connection at all, and the answer to
// confirmations. The window takes them alone, the command-line program before its steps.

#include "sim/SimFaults.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

namespace zel::session {

// A command line that cannot be run as written (unknown option, missing or bad value).
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSessionOptions {
    std::string Project;  // the path after "PROJECT=", empty for none
    std::string Hardware; // --hardware: replaces the stored last hardware for this start-up
    std::string Device;   // --device: replaces the stored last device
    int Port = 0;         // --port: 1-based port of the chosen hardware; 0 keeps the stored one
    std::string PortPath; // --port /dev/...: the device path of this run's port
    bool Simulate = false;
    bool Pty = false;       // serial entry through a real pseudo-terminal (real time)
    sim::TSimFaults Faults; // the simulator's faults and options from --simulate=LIST
    bool Offline = false;
    bool Yes = false;
    bool Force = false;           // write to a chip whose signature is another device's
    bool IgnoreChecksums = false; // load records with a wrong checksum as they stand
    bool Menus = true;            // false: nothing shows the window's menus (no option sets it)

    // Real waits: asked for with `realtime`, and always on the pseudo-terminal.
    bool RealTime() const { return Faults.RealTime || Pty; }
};

// When args[i] is one of the options above (or PROJECT=FILE), stores it, moves i past it
// and its value and returns true; returns false for any other word. A missing or bad value
// raises EUsageError.
bool TakeSessionOption(std::span<const std::string> args, std::size_t& i, TSessionOptions& options);

// Every word must be one of the options (the window's command line).
TSessionOptions ParseSessionOptions(std::span<const std::string> args);

// The options for a usage text, one per line, indented by two blanks.
std::string SessionOptionsHelp();
// The simulator's option and fault words for a usage text.
std::string SimulatorFaultsHelp();

} // namespace zel::session
