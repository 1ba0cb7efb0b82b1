// The program folder's listing: listed again when the folder's time moves, and never trusted
// while that time is so recent that a change could have left it as it was.
#include "app/FolderListing.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace zel::test {
namespace {

namespace fs = std::filesystem;

TEST(FolderListing, FindsNamesByCaseAndKindAndSeesNewOnes) {
    TTempFolder temp;
    const fs::path folder = temp.Path();
    TFolderListing listing(folder);
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(listing.Find("ISP.CHM", true, true), "");

    std::ofstream(folder / "isp.chm") << "x"; // moves the folder's time
    fs::create_directory(folder / "Readme.txt");
    EXPECT_EQ(listing.Find("ISP.CHM", true, true), (folder / "isp.chm").string());
    EXPECT_EQ(listing.Find("ISP.CHM", false, true), "") << "exact case asked";
    EXPECT_EQ(listing.Find("Readme.txt", false, false), (folder / "Readme.txt").string());
    EXPECT_EQ(listing.Find("Readme.txt", false, true), "") << "a folder is no regular file";

    fs::remove(folder / "isp.chm");
    EXPECT_EQ(listing.Find("ISP.CHM", true, true), "");
}

TEST(FolderListing, AnOldFolderTimeKeepsTheListingARecentOneDoesNot) {
    struct Case {
        std::chrono::seconds age;
        bool seen; // a file added with the folder's time put back is found
    };
    for (const Case c : {Case{std::chrono::hours(1), false}, Case{std::chrono::seconds(0), true}}) {
        TTempFolder temp;
        const fs::path folder = temp.Path();
        const fs::file_time_type stamp = fs::file_time_type::clock::now() - c.age;
        fs::last_write_time(folder, stamp);
        TFolderListing listing(folder);
        EXPECT_EQ(listing.Find("isp.chm", false, true), "");
        std::ofstream(folder / "isp.chm") << "x";
        fs::last_write_time(folder, stamp);
        EXPECT_EQ(listing.Find("isp.chm", false, true).empty(), !c.seen) << c.age.count();
    }
}

TEST(FolderListing, ALinkIsFollowedEachTime) {
    TTempFolder temp;
    const fs::path folder = temp.Path() / "bin";
    fs::create_directory(folder);
    std::ofstream(temp.Path() / "target.chm") << "x";
    fs::create_symlink(temp.Path() / "target.chm", folder / "ISP.CHM");
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    TFolderListing listing(folder);
    EXPECT_EQ(listing.Find("isp.chm", true, true), (folder / "ISP.CHM").string());
    fs::remove(temp.Path() / "target.chm"); // the bin folder's time stays
    EXPECT_EQ(listing.Find("isp.chm", true, true), "");
    EXPECT_EQ(listing.Find("ISP.CHM", false, false), "");
}

TEST(FolderListing, AMissingFolderHoldsNothingUntilItAppears) {
    TTempFolder temp;
    TFolderListing listing(temp.Path() / "share");
    EXPECT_EQ(listing.Find("readme.txt", false, false), "");
    fs::create_directory(temp.Path() / "share");
    std::ofstream(temp.Path() / "share" / "readme.txt") << "x";
    EXPECT_EQ(listing.Find("readme.txt", false, false),
              (temp.Path() / "share" / "readme.txt").string());
}

} // namespace
} // namespace zel::test
