// The catalogue against avrdude's part data (Debian's avrdude package, /etc/avrdude.conf),
// read here at test time: signatures, memory sizes, calibration byte counts and page sizes of
// every row whose avrdude part name it carries, and the part names themselves. Where the datasheet
// and avrdude's file differ, the catalogue keeps the datasheet's value and the difference is listed
// below with its reason.
#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zel {
namespace {

constexpr const char* kAvrdudeConf = "/etc/avrdude.conf";

struct TAvrdudeMemory {
    std::optional<int> Size, PageSize;
};

struct TAvrdudePart {
    std::string Id, Desc, Signature; // signature as six upper-case hex digits
    std::map<std::string, TAvrdudeMemory> Memories;
};

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string Quoted(std::string_view text) {
    const auto open = text.find('"');
    const auto close = text.find('"', open + 1);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// "0x1e 0x95 0x0f" -> "1E950F".
std::string SignatureText(std::string_view value) {
    std::istringstream in{std::string(value)};
    std::string text;
    for (std::string byte; in >> byte;) {
        const int b = std::stoi(byte, nullptr, 16);
        static constexpr char digits[] = "0123456789ABCDEF";
        text += digits[(b >> 4) & 15];
        text += digits[b & 15];
    }
    return text;
}

// The subset of avrdude's configuration language these checks need: "part" and
// "part parent "id"" blocks (a child starts as a copy of its parent), "memory "name"" blocks
// inside them, both closed by a line holding only ";", and "key = value;" lines.
std::map<std::string, TAvrdudePart> ReadAvrdudeParts(std::istream& in) {
    std::map<std::string, TAvrdudePart> parts;
    std::optional<TAvrdudePart> part;
    std::optional<std::string> memory;
    for (std::string line; std::getline(in, line);) {
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        const std::string text = Trim(line);
        if (text.empty())
            continue;
        if (text == "part" || text.starts_with("part ")) {
            part = TAvrdudePart{};
            if (text.find("parent") != std::string::npos) {
                const auto parent = parts.find(Quoted(text));
                if (parent != parts.end())
                    part = parent->second;
                part->Id.clear();
                part->Desc.clear();
            }
            continue;
        }
        if (!part)
            continue;
        if (text == ";") {
            if (memory) {
                memory.reset();
            } else {
                if (!part->Id.empty())
                    parts[part->Id] = *part;
                part.reset();
            }
            continue;
        }
        if (text.starts_with("memory ")) {
            memory = Quoted(text);
            part->Memories[*memory]; // a block of its own, possibly inherited
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = Trim(std::string_view(text).substr(0, equals));
        std::string value = Trim(std::string_view(text).substr(equals + 1));
        if (value.ends_with(';'))
            value.pop_back();
        if (memory) {
            TAvrdudeMemory& block = part->Memories[*memory];
            if (key == "size")
                block.Size = std::stoi(value, nullptr, 0);
            else if (key == "page_size")
                block.PageSize = std::stoi(value, nullptr, 0);
        } else if (key == "id") {
            part->Id = Quoted(value);
        } else if (key == "desc") {
            part->Desc = Quoted(value);
        } else if (key == "signature") {
            part->Signature = SignatureText(value);
        }
    }
    return parts;
}

const std::map<std::string, TAvrdudePart>& AvrdudeParts() {
    static const std::map<std::string, TAvrdudePart> parts = [] {
        std::ifstream in(kAvrdudeConf);
        return in ? ReadAvrdudeParts(in) : std::map<std::string, TAvrdudePart>{};
    }();
    return parts;
}

// Differences between a row and avrdude's part, each with the reason the row keeps its value.
struct TException {
    std::string_view Device;
    std::string_view Field;
    std::string_view Reason;
};

const TException Exceptions[] = {
    {"ATmega165", "signature",
     "the ATmega165 datasheet gives 1E9407; avrdude gives m165 the ATmega165A's 1E9410 (the "
     "ATmega165A row carries that one)"},
    {"ATtiny13", "calibration bytes",
     "the datasheet has two (9.6 and 4.8 MHz); the row keeps one, the 9.6 MHz byte of the "
     "default clock, which the calibration tools copy (ATtiny13A lists both)"},
    {"ATmega161", "calibration bytes",
     "the chip has no calibrated RC oscillator; the count is inert, as the option set has no "
     "calibration capability"},
};

bool Excepted(std::string_view device, std::string_view field) {
    return std::ranges::any_of(
        Exceptions, [&](const TException& e) { return e.Device == device && e.Field == field; });
}

// Flash page and EEPROM page of a row, as the board writes them: 0 when it writes byte by byte.
int FlashPage(const TDevice& device) {
    return device.HasCapability(4, dcPagedFlash) ? device.PageSize : 0;
}
int EepromPage(const TDevice& device) {
    return device.HasCapability(4, dcEepromPaged) ? device.EepromPageSize : 0;
}

TEST(AvrdudeParts, TheReaderFollowsParentsAndMemoryBlocks) {
    std::istringstream in(R"(# comment
part
    desc = "Base";      # trailing comment
    id = "b";
    signature = 0x1e 0x95 0x14;
    list = 0x01, 0x02,
        0x03;
    memory "flash"
        size = 32768;
        page_size = 128;
    ;
    memory "eeprom"
        size = 0x400;
    ;
;
part parent "b"
    desc = "Child";
    id = "c";
    signature = 0x1e 0x95 0x0f;
    memory "eeprom"
        page_size = 4;
    ;
;
)");
    const auto parts = ReadAvrdudeParts(in);
    ASSERT_EQ(parts.size(), 2u);
    const TAvrdudePart& child = parts.at("c");
    EXPECT_EQ(child.Desc, "Child");
    EXPECT_EQ(child.Signature, "1E950F");
    EXPECT_EQ(child.Memories.at("flash").Size, 32768);
    EXPECT_EQ(child.Memories.at("flash").PageSize, 128);
    EXPECT_EQ(child.Memories.at("eeprom").Size, 1024);
    EXPECT_EQ(child.Memories.at("eeprom").PageSize, 4);
    EXPECT_FALSE(parts.at("b").Memories.at("eeprom").PageSize.has_value());
    EXPECT_EQ(parts.at("b").Signature, "1E9514");
}

TEST(AvrdudeOracle, EveryRowWithAnAvrdudeNameMatchesItsPart) {
    const auto& parts = AvrdudeParts();
    ASSERT_GT(parts.size(), 100u) << kAvrdudeConf
                                  << " is missing or unreadable (scripts/deps "
                                     "installs avrdude)";
    std::set<std::pair<std::string, std::string>> used; // exceptions that matched
    int compared = 0;
    const TDeviceList& catalogue = DeviceCatalogue();
    for (int i = 0; i < catalogue.DeviceCount(); ++i) {
        const TDevice& device = catalogue.DeviceAt(i);
        for (const std::string& alias : device.Aliases) {
            SCOPED_TRACE(device.Name + " as " + alias);
            const auto found = parts.find(alias);
            ASSERT_NE(found, parts.end()) << "avrdude has no part " << alias;
            const TAvrdudePart& part = found->second;
            ++compared;
            const auto check = [&](std::string_view field, auto ours, auto theirs) {
                if (ours == theirs)
                    return;
                if (Excepted(device.Name, field)) {
                    used.emplace(device.Name, std::string(field));
                    return;
                }
                ADD_FAILURE() << field << ": catalogue " << ours << ", avrdude " << theirs;
            };
            check("signature", device.Signatures.front(), part.Signature);
            EXPECT_TRUE(device.IsKnownSignature(part.Signature) ||
                        Excepted(device.Name, "signature"))
                << part.Signature;
            const auto memory = [&](const char* name) {
                const auto it = part.Memories.find(name);
                return it == part.Memories.end() ? TAvrdudeMemory{} : it->second;
            };
            check("flash size", device.FlashSize, memory("flash").Size.value_or(0));
            check("eeprom size", device.EepromSize, memory("eeprom").Size.value_or(0));
            check("calibration bytes", device.CalibrationBytes,
                  memory("calibration").Size.value_or(0));
            // A page the board writes must be the chip's page; a part written byte by byte
            // has no page to compare.
            if (FlashPage(device) != 0 || Excepted(device.Name, "flash page"))
                check("flash page", FlashPage(device), memory("flash").PageSize.value_or(0));
            if (EepromPage(device) != 0)
                check("eeprom page", EepromPage(device), memory("eeprom").PageSize.value_or(0));
        }
    }
    EXPECT_GT(compared, 100);
    for (const TException& e : Exceptions)
        EXPECT_TRUE(used.contains({std::string(e.Device), std::string(e.Field)}))
            << "exception no longer needed: " << e.Device << " " << e.Field;
}

TEST(AvrdudeOracle, EveryPartAvrdudeNamesLikeARowIsThatRowsAlias) {
    const auto& parts = AvrdudeParts();
    ASSERT_FALSE(parts.empty()) << kAvrdudeConf;
    const TDeviceList& catalogue = DeviceCatalogue();
    for (int i = 0; i < catalogue.DeviceCount(); ++i) {
        const TDevice& device = catalogue.DeviceAt(i);
        for (const auto& [id, part] : parts) {
            if (Upper(part.Desc) == Upper(device.Name)) {
                EXPECT_TRUE(device.HasAlias(id)) << device.Name << " lacks the alias " << id;
            }
        }
        // No two rows claim one avrdude name.
        for (const std::string& alias : device.Aliases) {
            for (int j = 0; j < catalogue.DeviceCount(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(catalogue.DeviceAt(j).HasAlias(alias))
                        << alias << ": " << device.Name << " and " << catalogue.DeviceAt(j).Name;
                }
            }
        }
    }
}

} // namespace
} // namespace zel
