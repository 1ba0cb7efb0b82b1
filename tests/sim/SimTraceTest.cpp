// The board's trace: none unless asked for, and bounded when kept, so a board cycled for
// hours stays the size it started with.
#include "SimTestLinks.h"

#include <gtest/gtest.h>

namespace zel::sim::test {

TEST(SimTrace, StaysFlatOver200ProgrammingCycles) {
    constexpr std::size_t Limit = 4096;
    for (const std::size_t limit : {std::size_t{0}, Limit}) {
        SCOPED_TRACE(limit == 0 ? "no trace asked for" : "a bounded trace");
        TRig rig = MakeRig(TLinkKind::Serial, TSimBoard::ForDeviceName("ATmega2560"));
        rig.Board->KeepLog(limit);
        rig.Link->Start();
        std::size_t most = 0;
        for (int cycle = 0; cycle < 200; ++cycle) {
            ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{0x0D});
            Bytes q{'Q', 4, 0};
            for (std::uint8_t page = 0; page < 4; ++page) {
                q.insert(q.end(), {0, 0, page});
                q.insert(q.end(), 256, static_cast<std::uint8_t>(cycle));
            }
            ASSERT_EQ(rig.Link->Transact(q, 1), Bytes{0x0D});
            ASSERT_EQ(rig.Link->Transact({'A', 0, 0}, 1), Bytes{0x0D});
            ASSERT_EQ(rig.Link->Transact({'b', 0x00, 0x04}, 1025).back(), 0x0D);
            ASSERT_EQ(rig.Link->Transact({'E'}, 1), Bytes{0x0D});
            ASSERT_EQ(rig.Link->Transact({'p'}, 1), Bytes{0x0D});
            most = std::max(most, rig.Board->LogBytes());
        }
        // Each cycle moves about 2,100 bytes each way: 200 cycles would be 840 KB kept.
        if (limit == 0) {
            EXPECT_EQ(most, 0u);
            EXPECT_TRUE(rig.Board->Log().Commands.empty());
        } else {
            EXPECT_LE(most, 3 * Limit);
            EXPECT_GT(most, Limit / 2) << "the trace is kept";
            const std::string letters = rig.Board->Log().Letters();
            EXPECT_TRUE(letters.ends_with("QAbEp")) << letters;
        }
    }
}

} // namespace zel::sim::test
