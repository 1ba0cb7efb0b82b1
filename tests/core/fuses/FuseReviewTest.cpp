// The review of a fuse or lock-bit write against the chip's bytes: which bits change, and
// which of the changes are marked because they can lock the chip out or stop it.

#include "common/FuseTestSupport.h"

#include "fuses/FuseReview.h"
#include "fuses/FuseReviewForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zel {
namespace {

// One write of one byte. The changes are expected from bit 7 down to bit 0, with a summary entry
// such as "Clock source" or "Lock mode" after the bits: CKSEL going from 0001 to 1111 gives
// CKSEL3, CKSEL2, CKSEL1 and then "Clock source", while CKSEL0 stays 1 and is not listed.
struct ReviewCase {
    const char* What;
    const char* Device; // gives the clock text
    TFuseByte Byte;
    const char* WriteMap;
    // The chip's byte is decoded with this map and the written byte with WriteMap, so bits are
    // compared by letter and not by position. Chip "00111111" under "TU111111" and written
    // "11111001" under "11111UT1" both have T=0 and U=0, hence no change although the two texts
    // differ.
    const char* ReadMap;
    // Without the chip's byte nothing can be compared, so just the dangerous settings are listed:
    // "01010001" also programs EESAVE at bit 3, yet RSTDISBL is the one name expected.
    const char* Chip; // nullptr: the chip's byte cannot be read
    const char* Written;
    // Expected: the changes' names in order, and the risk of the marked one.
    std::vector<std::string> Names;
    // None means that no change may be marked; another value means that exactly one change is
    // marked, with this risk. The direction counts: programming CKDIV8 is marked, unprogramming it
    // is not.
    TFuseRisk Risk;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ReviewCase. Without it a failing case would be printed as raw bytes instead of its description.
void PrintTo(const ReviewCase& c, std::ostream* os) {
    *os << c.What;
}

class FuseReviewCases : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(FuseReviewCases, ListsTheChangedBitsAndMarksTheDangerousOne) {
    const ReviewCase& c = GetParam();
    TFuseReviewInput input;
    input.ClockHelp = fusetest::Device(c.Device).ClockHelp;
    input.SpeedName = "Fastest ( > 8MHz )";
    // The input takes the written value before the chip's, the reverse of ReviewCase; swapping
    // them would turn each change around. The null check is needed because a std::string must not
    // be built from a null pointer.
    input.Bytes.push_back({c.Byte, c.WriteMap, c.ReadMap, c.Written,
                           c.Chip ? std::optional<std::string>(c.Chip) : std::nullopt});
    const TFuseReview review(input);

    std::vector<std::string> names;
    std::vector<TFuseRisk> risks;
    for (const TFuseChange& change : review.Changes()) {
        names.push_back(change.Name);
        if (change.Marked())
            risks.push_back(change.Risk);
        // A mark and a warning text must come together: a marked change without a text would not
        // tell the user why, and a text on an unmarked change would contradict AnyMarked.
        EXPECT_EQ(change.Marked(), !change.Warning.empty()) << change.Line();
    }
    EXPECT_EQ(names, c.Names);
    if (c.Risk == TFuseRisk::None)
        EXPECT_TRUE(risks.empty());
    else
        EXPECT_EQ(risks, std::vector<TFuseRisk>{c.Risk});
    EXPECT_EQ(review.AnyMarked(), c.Risk != TFuseRisk::None);
}

// Maps from the catalogue: ATmega8 low "IHSRFCBA" (CKSEL 0001 is its internal RC at 1 MHz)
// and high "D+0!QPON", ATtiny13 low "KQ+eSRBA" and high "111jkhgD", ATtiny12 low "IHKDFCBA",
// AT90S2343 low "11K1111L", the boot-lock map "11YXWVUT" read as "xxYXWVUT", and the older
// lock map "11111UT1" read as "TU111111".
// clang-format off
INSTANTIATE_TEST_SUITE_P(Review, FuseReviewCases, ::testing::Values(
    ReviewCase{"RSTDISBL programmed", "ATmega8", TFuseByte::High, "D+0!QPON", "D+0!QPON",
               "11011001", "01011001", {"RSTDISBL"}, TFuseRisk::ResetDisabled},
    ReviewCase{"DWEN programmed", "ATtiny13", TFuseByte::High, "111jkhgD", "xxxjkhgD",
               "11111111", "11110111", {"DWEN"}, TFuseRisk::DebugWire},
    ReviewCase{"SPIEN unprogrammed", "ATtiny12", TFuseByte::Low, "IHKDFCBA", "IHKDFCBA",
               "01010010", "01110010", {"SPIEN"}, TFuseRisk::SerialProgramming},
    ReviewCase{"external clock while on the RC oscillator", "ATmega8", TFuseByte::Low,
               "IHSRFCBA", "IHSRFCBA", "11100001", "11100000", {"CKSEL0", "Clock source"},
               TFuseRisk::ClockSource},
    ReviewCase{"crystal while on the RC oscillator", "ATmega8", TFuseByte::Low, "IHSRFCBA",
               "IHSRFCBA", "11100001", "11101111", {"CKSEL3", "CKSEL2", "CKSEL1", "Clock source"},
               TFuseRisk::ClockSource},
    ReviewCase{"RCEN unprogrammed: an external clock", "AT90S2343", TFuseByte::Low, "11K1111L",
               "XXKXXXXL", "11011110", "11011111", {"RCEN"}, TFuseRisk::ClockSource},
    ReviewCase{"CKDIV8 programmed", "ATtiny13", TFuseByte::Low, "KQ+eSRBA", "KQ+eSRBA",
               "01111010", "01101010", {"CKDIV8"}, TFuseRisk::ClockDivider},
    ReviewCase{"lock mode 3", "ATmega8", TFuseByte::Lock, "11YXWVUT", "xxYXWVUT", "11111111",
               "11111100", {"LB2", "LB1", "Lock mode"}, TFuseRisk::ReadLock},
    ReviewCase{"unreadable chip: only what matters", "ATmega8", TFuseByte::High, "D+0!QPON",
               "D+0!QPON", nullptr, "01010001", {"RSTDISBL"}, TFuseRisk::ResetDisabled},
    // Unmarked changes go through.
    ReviewCase{"another internal RC frequency", "ATmega8", TFuseByte::Low, "IHSRFCBA",
               "IHSRFCBA", "11100001", "11100100", {"CKSEL2", "CKSEL0", "Clock source"},
               TFuseRisk::None},
    ReviewCase{"crystal to crystal", "ATmega8", TFuseByte::Low, "IHSRFCBA", "IHSRFCBA",
               "11101111", "11101110", {"CKSEL0", "Clock source"}, TFuseRisk::None},
    ReviewCase{"CKDIV8 unprogrammed", "ATtiny13", TFuseByte::Low, "KQ+eSRBA", "KQ+eSRBA",
               "01101010", "01111010", {"CKDIV8"}, TFuseRisk::None},
    ReviewCase{"EESAVE programmed", "ATmega8", TFuseByte::High, "D+0!QPON", "D+0!QPON",
               "11011001", "11010001", {"EESAVE"}, TFuseRisk::None},
    ReviewCase{"lock mode 2", "ATmega8", TFuseByte::Lock, "11YXWVUT", "xxYXWVUT", "11111111",
               "11111110", {"LB1"}, TFuseRisk::None},
    ReviewCase{"RSTDISBL unprogrammed", "ATmega8", TFuseByte::High, "D+0!QPON", "D+0!QPON",
               "01011001", "11011001", {"RSTDISBL"}, TFuseRisk::None},
    // No change, also where the chip's read puts the bits elsewhere.
    ReviewCase{"no change", "ATmega8", TFuseByte::High, "D+0!QPON", "D+0!QPON", "11011001",
               "11011001", {}, TFuseRisk::None},
    ReviewCase{"mode 3 already, read in another layout", "AT90S2313", TFuseByte::Lock,
               "11111UT1", "TU111111", "00111111", "11111001", {}, TFuseRisk::None},
    // 'X' in a fuse map (of an option set that never applies) is no lock bit there.
    ReviewCase{"a lock letter in a fuse map names no bit", "ATtiny22", TFuseByte::Low,
               "XXKXXXXL", "XXKXXXXL", "11011110", "01011110", {}, TFuseRisk::None}));
// clang-format on

TEST(FuseReview, LinesNameTheBitItsMeaningAndTheWarning) {
    TFuseReviewInput input;
    input.ClockHelp = fusetest::Device("ATmega8").ClockHelp;
    input.SpeedName = "Fast";
    // The written value comes first, then the chip's. Bit 0 goes from 1 to 0, that is from
    // unprogrammed to programmed, and CKSEL goes from 0001 to 0000, which adds the "Clock source"
    // entry.
    input.Bytes.push_back({TFuseByte::Low, "IHSRFCBA", "IHSRFCBA", "11100000", "11100001"});
    // Changes follow the order of the bytes in the input, so RSTDISBL, at bit 7 of this second
    // byte, becomes entry 2 after the two low-byte entries.
    input.Bytes.push_back({TFuseByte::High, "D+0!QPON", "D+0!QPON", "01011001", "11011001"});
    const TFuseReview review(input);
    // Has to be an ASSERT, because the lines below index the list and would read past its end if
    // it were shorter.
    ASSERT_EQ(review.Changes().size(), 3u);
    EXPECT_EQ(review.Changes()[0].Line(), "Low Fuse bit 0 CKSEL0 (clock select bit 0): "
                                          "unprogrammed -> programmed");
    EXPECT_EQ(review.Changes()[1].Line(),
              "Low Fuse Clock source: Calibrated Internal RC Oscillator 1.0 MHz -> External "
              "Clock - CAUTION: an external clock is chosen while the chip runs on its internal "
              "RC oscillator: without it on the board the chip stops and cannot be programmed "
              "in-system");
    EXPECT_EQ(review.Changes()[2].Line(),
              "High Fuse bit 7 RSTDISBL (reset pin is I/O): unprogrammed -> programmed - "
              "CAUTION: the reset pin becomes an I/O pin: the chip can no longer be programmed "
              "in-system, only with high-voltage programming");
    // Written gives the new values, not the chip's, in input order. The first part has a leading
    // space too, and the low byte is called plain "Fuses".
    EXPECT_EQ(review.Written(), " Fuses=11100000 HighFuses=01011001");
}

TEST(FuseReview, CkdivWarningNamesTheProgrammingSpeed) {
    TFuseReviewInput input;
    input.SpeedName = "Medium Fast";
    // The chip has bit 4 at 1 and the write clears it, so CKDIV8 gets programmed. No clock text is
    // given, and the warning has to work without it.
    input.Bytes.push_back({TFuseByte::Low, "KQ+eSRBA", "KQ+eSRBA", "01101010", "01111010"});
    const TFuseReview review(input);
    ASSERT_EQ(review.Changes().size(), 1u);
    EXPECT_NE(review.Changes()[0].Warning.find("\"Medium Fast\""), std::string::npos);
}

TEST(FuseReview, ClockKindsOfTheCatalogueTexts) {
    // The kind is taken from free text, so overlapping words matter. "Ceramic Resonator/External
    // Clock" counts as a crystal although it contains "External Clock", "External RC Oscillator"
    // must not pass for the internal one, and "Watchdog Oscillator" is internal without saying so.
    EXPECT_EQ(ClockKindOf("Calibrated Internal RC Oscillator 8.0MHz"), TClockKind::Internal);
    EXPECT_EQ(ClockKindOf("Watchdog Oscillator 128 kHz"), TClockKind::Internal);
    EXPECT_EQ(ClockKindOf("External Clock (Startup time 1.8v=6 CK, 2.7v=6 CK)"),
              TClockKind::ExternalClock);
    EXPECT_EQ(ClockKindOf("Ceramic Resonator/External Clock"), TClockKind::Crystal);
    EXPECT_EQ(ClockKindOf("External Low-Frequency Oscillator"), TClockKind::Crystal);
    EXPECT_EQ(ClockKindOf("Low Power Crystal Oscillator 8.0 - 16 MHz"), TClockKind::Crystal);
    EXPECT_EQ(ClockKindOf("External RC Oscillator 0.9 - 3.0MHz"), TClockKind::ExternalRC);
    EXPECT_EQ(ClockKindOf("reserved"), TClockKind::Reserved);
    // A text with startup times alone names no source and must give Unknown, not a guess.
    EXPECT_EQ(ClockKindOf("Startup time 2.7v=16ms+18 CK, 5.0v=4ms+18 CK"), TClockKind::Unknown);
}

// The SPIEN bit the generic frame always writes programmed, and a fixed bit of the map.
TEST(FuseReview, BitsTheWriteDoesNotCarryAsAsked) {
    // The third argument is the value asked for and the fourth the value really written. K at bit
    // 7 is SPIEN: 1 was asked for and 0 is written, so the difference is reported by name.
    EXPECT_EQ(BitsNotAsRequested(TFuseByte::Low, "KQ+eSRBA", "11101010", "01101010"),
              std::vector<std::string>{"SPIEN is written programmed, the value asked for "
                                       "unprogrammed (serial programming cannot turn SPIEN "
                                       "off)"});
    // The map has the fixed character 0 at bit 5, so the requested 1 cannot be written. Such a bit
    // has no name and is reported by its number, counted from the right.
    EXPECT_EQ(BitsNotAsRequested(TFuseByte::High, "D+0!QPON", "11111001", "11011001"),
              std::vector<std::string>{"bit 5 is written programmed, the value asked for "
                                       "unprogrammed (a fixed bit of this byte)"});
    // The fixed 0 is no reason for a message when the request already has 0 there.
    EXPECT_TRUE(BitsNotAsRequested(TFuseByte::High, "D+0!QPON", "11011001", "11011001").empty());
}

TEST(FuseReviewForm, RowsOfTheChangesAndNoAsTheDefault) {
    TFuseReviewInput input;
    // From 11011001 to 01010001 bits 7 and 3 go to 0: RSTDISBL, which is marked, and EESAVE, which
    // is listed without a mark.
    input.Bytes.push_back({TFuseByte::High, "D+0!QPON", "D+0!QPON", "01010001", "11011001"});
    const TFuseReview review(input);
    TFuseReviewForm form(review, "Program Fuses");
    EXPECT_EQ(form.Caption, "Program Fuses: Review");
    ASSERT_EQ(form.Rows.size(), 2u);
    EXPECT_EQ(form.Rows[0].Name, "RSTDISBL");
    EXPECT_EQ(form.Rows[0].Bit, "7");
    EXPECT_TRUE(form.Rows[0].Marked);
    EXPECT_EQ(form.Rows[1].Name, "EESAVE");
    EXPECT_FALSE(form.Rows[1].Marked);
    // No takes both the default and the cancel role, and Yes must not be the default, so the write
    // needs a deliberate choice.
    EXPECT_TRUE(form.NoButton.Default);
    EXPECT_TRUE(form.NoButton.Cancel);
    EXPECT_FALSE(form.YesButton.Default);

    TScriptedUIService ui; // a form nobody answers is not a Yes
    EXPECT_FALSE(TFuseReviewForm::Confirm(ui, review, "Program Fuses"));
    // Registered after the first Confirm, which had to run without an answer. The script presses
    // Yes and returns the ModalResult that the button's handler left, so the handler is tested
    // along with Confirm.
    ui.OnForm<TFuseReviewForm>([](TFuseReviewForm& f) {
        f.YesButton.OnClick();
        return f.ModalResult;
    });
    EXPECT_TRUE(TFuseReviewForm::Confirm(ui, review, "Program Fuses"));
}

} // namespace
} // namespace zel
