// zel-isp-sim: a simulated programmer board with a target chip on a pseudo-terminal.
//
//   zel-isp-sim [--chip NAME] [--state FILE] [FAULTS...]
//
// --state FILE keeps the chip in FILE between runs (the word state=FILE); it is written
// after every command that changed the chip, so killing the program loses nothing.
// FAULTS are the simulator's option names (no-target, garble=12, ...), one per argument or
// comma-separated. The first line of standard output is the pseudo-terminal's path; the
// program serves until it is killed or its standard input (unless a terminal) closes.

#include "sim/SimBoard.h"
#include "sim/SimFaults.h"
#include "sim/SimPtyServer.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void Usage() {
    std::cerr << "usage: zel-isp-sim [--chip NAME] [--state FILE] [WORD[,WORD...]]...\n"
                 "Simulator words:\n"
              << zel::sim::SimWordsHelp("  ")
              << "Prints the pseudo-terminal path, then serves until killed or until standard\n"
                 "input (when not a terminal) reaches end of file.\n";
}

} // namespace

int main(int argc, char** argv) {
    using namespace zel::sim;
    std::string chip = "ATmega8";
    TSimFaults faults;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                Usage();
                return 0;
            }
            if (arg == "--chip") {
                if (i + 1 >= argc) {
                    Usage();
                    return 2;
                }
                chip = argv[++i];
            } else if (arg.starts_with("--chip=")) {
                chip = arg.substr(7);
            } else if (arg == "--state") {
                if (i + 1 >= argc) {
                    Usage();
                    return 2;
                }
                faults.StateFile = argv[++i];
            } else if (arg.starts_with("--state=")) {
                faults.StateFile = arg.substr(8);
            } else {
                AddSimFaults(faults, arg);
            }
        }
        auto board = TSimBoard::ForDeviceName(chip, faults);
        zel::TRealClock clock;
        TSimPtyServer server(clock, *board);
        server.Open();
        std::cout << server.SlavePath() << std::endl;
        // A terminal on standard input is not watched: a program started in the background
        // of a shell would be stopped the moment it read from it. Ctrl+C ends it there.
        server.Serve(::isatty(STDIN_FILENO) ? -1 : STDIN_FILENO);
        if (!board->StateError().empty()) {
            std::cerr << "zel-isp-sim: " << board->StateError() << "\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "zel-isp-sim: " << e.what() << "\n";
        return 2;
    }
}
