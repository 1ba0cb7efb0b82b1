#pragma once
// The program's own version information. The build's project version stands in for the
// version resource; only FileVersion is read by the rest of the program.

#include <string>

namespace zel {

struct TFileVersionInfo {
    std::string CountryCode; // language and code page, eight hex digits
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTrademarks;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;

    // Version information of a program built as `version` (empty: nothing known).
    static TFileVersionInfo FromBuild(const std::string& version) {
        TFileVersionInfo fi;
        if (version.empty())
            return fi;
        fi.CountryCode = "040904E4";
        fi.FileDescription = "AVR in-system programmer";
        fi.FileVersion = version;
        fi.InternalName = "zel-isp";
        fi.OriginalFilename = "zel-isp";
        fi.ProductName = "ZEL-ISP";
        fi.ProductVersion = version;
        return fi;
    }
};

} // namespace zel
