// Whatever a damaged file yields, saving it and reading it back yields the same again.
#include "common/TempFolder.h"

#include "settings/ISPSettings.h"
#include "settings/RegistryExport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace zel;

namespace {

// Junk made mostly of the formats' own tokens, so the readers' odd paths are reached.
std::string TokenSoup(std::mt19937& rng) {
    static const char* const tokens[] = {"[",
                                         "]",
                                         "=",
                                         "\"",
                                         "\\",
                                         "\r\n",
                                         "\n",
                                         "\r",
                                         ";",
                                         "@",
                                         "-",
                                         "hex:",
                                         "hex(1):",
                                         "dword:",
                                         "00,",
                                         "41,",
                                         ",\\",
                                         " ",
                                         "\t",
                                         "\x00",
                                         "\xFF",
                                         "\xC3\xBC",
                                         "\xE2\x82",
                                         "CONFIG",
                                         "HKEY_CURRENT_USER\\Software",
                                         "DEVICE",
                                         "[-",
                                         "\xEF\xBB\xBF",
                                         "\xFF\xFE",
                                         "x"};
    std::string s;
    std::uniform_int_distribution<int> count(0, 200), pick(0, std::size(tokens) - 1);
    for (int n = count(rng); n > 0; --n) {
        const char* t = tokens[pick(rng)];
        s.append(t, t[0] ? std::strlen(t) : 1);
    }
    return s;
}

TEST(JunkRoundTrip, IniFileAndRegistryExportSettleAfterOneSave) {
    test::TTempFolder temp;
    std::mt19937 rng(20261220);
    for (int round = 0; round < 300; ++round) {
        const std::string junk = TokenSoup(rng);
        SCOPED_TRACE(::testing::PrintToString(junk));

        const std::string a = temp.File("a.prj"), b = temp.File("b.prj");
        test::TTempFolder::Write(a, junk);
        TISPSettings first;
        first.LoadStore(a, true, ProjectStore);
        first.SaveStore(b, true, ProjectStore);
        TISPSettings second;
        second.LoadStore(b, true, ProjectStore);
        ASSERT_EQ(first.Entries().size(), second.Entries().size());
        for (std::size_t i = 0; i < first.Entries().size(); ++i) {
            const auto &x = first.Entries()[i], &y = second.Entries()[i];
            // A name or value cut at a line break is the one thing saving changes.
            EXPECT_EQ(x.Section + "/" + x.Ident + "=" + x.Value.AsString(),
                      y.Section + "/" + y.Ident + "=" + y.Value.AsString());
        }

        TMemoryRegistry r1, r2;
        ReadRegistryExport(junk, r1);
        const std::string text = WriteRegistryExport(r1);
        ReadRegistryExport(text, r2);
        ASSERT_EQ(WriteRegistryExport(r2), text);
    }
}

} // namespace
