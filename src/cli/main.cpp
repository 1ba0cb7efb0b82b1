// zel-isp-cli: the system without a window. Links no Qt, so it starts in milliseconds.
#include "devices/DeviceListing.h"

#include <cstdio>
#include <iostream>
#include <string_view>

namespace {
void usage() {
    std::puts("Usage: zel-isp-cli [--version | --help | --list-devices]\n"
              "  --version        print the program version\n"
              "  --help           print this text\n"
              "  --list-devices   print the device catalogue, one TAB-separated line per device");
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--version") {
            std::printf("zel-isp %s\n", ZEL_VERSION);
            return 0;
        }
        if (arg == "--list-devices") {
            zel::WriteDeviceListing(std::cout);
            std::cout.flush();
            return std::cout ? 0 : 1;
        }
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        std::fprintf(stderr, "zel-isp-cli: unknown option '%s'\n", argv[i]);
        usage();
        return 2;
    }
    usage();
    return 0;
}
