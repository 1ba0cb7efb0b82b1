// zel-isp-avrsim: the Arduino programmer firmware on a simulated ATmega328P, with a target
// chip on its ISP pins, served on a pseudo-terminal.
//
//   zel-isp-avrsim [--firmware ELF] [--chip NAME] [no-target]
//
// The first line of standard output is the pseudo-terminal's path; the program serves until
// it is killed or its standard input (unless a terminal) closes.

#include "devices/DeviceObj.h"
#include "sim/SimChip.h"
#include "sim/SimIspTarget.h"
#include "sim/avrsim/AvrBench.h"

#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

void Usage() {
    std::cerr << "usage: zel-isp-avrsim [--firmware ELF] [--chip NAME] [no-target]\n"
                 "Runs the programmer firmware on a simulated ATmega328P with the chip NAME\n"
                 "(default ATmega8) on its ISP pins, prints the pseudo-terminal path, then\n"
                 "serves until killed or until standard input (when not a terminal) closes.\n";
}

} // namespace

int main(int argc, char** argv) {
    using namespace zel::sim;
    std::string chip = "ATmega8";
#ifdef ZEL_FIRMWARE_ELF
    std::string elf = ZEL_FIRMWARE_ELF;
#else
    std::string elf;
#endif
    bool answering = true;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                Usage();
                return 0;
            }
            if ((arg == "--chip" || arg == "--firmware") && i + 1 < argc) {
                (arg == "--chip" ? chip : elf) = argv[++i];
            } else if (arg.starts_with("--chip=")) {
                chip = arg.substr(7);
            } else if (arg.starts_with("--firmware=")) {
                elf = arg.substr(11);
            } else if (arg == "no-target") {
                answering = false;
            } else {
                Usage();
                return 2;
            }
        }
        if (elf.empty()) {
            Usage();
            return 2;
        }
        const zel::TDevice* device = zel::DeviceCatalogue().FindDevice(chip, SimHardwareMask);
        if (device == nullptr) {
            std::cerr << "zel-isp-avrsim: no device \"" << chip << "\" in the catalogue\n";
            return 2;
        }
        TSimChip targetChip(*device);
        TSimIspTarget target(targetChip);
        target.SetAnswering(answering);
        TAvrBench bench(elf, target);
        bench.OpenPty();
        std::cout << bench.SlavePath() << std::endl;
        return bench.Run(::isatty(STDIN_FILENO) ? -1 : STDIN_FILENO) ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "zel-isp-avrsim: " << e.what() << "\n";
        return 2;
    }
}
