// The in-memory rules of the store: case, store tags, order, value conversion.
#include "StoreEntries.h"
#include "settings/ISPSettings.h"
#include "settings/MemoryRegistry.h"
#include "settings/Registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace zel;

using test::Describe;

TEST(SettingsStore, GetIgnoresCaseButPutDoesNotAndTheFirstEntryWins) {
    TISPSettings s;
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "ATmega8");
    EXPECT_EQ(s.GetSetting("config", "device", "none").AsString(), "ATmega8");

    // A different spelling is a different entry to PutSetting, but GetSetting never sees it.
    s.PutSetting("config", "device", EnvironmentStore, "AT90S8515");
    EXPECT_EQ(Describe(s),
              (std::vector<std::string>{"CONFIG/DEVICE:0=ATmega8", "config/device:1=AT90S8515"}));
    EXPECT_EQ(s.GetSetting("Config", "Device", "").AsString(), "ATmega8");
    EXPECT_EQ(s.GetSetting("config", "device", "").AsString(), "ATmega8");

    EXPECT_EQ(s.GetSetting("CONFIG", "FLASHFILE", "dflt").AsString(), "dflt");
    EXPECT_EQ(s.GetSetting("CONFIG", "SERIALNUMBER", 0).AsInteger(), 0);
}

TEST(SettingsStore, PutOnAnExistingEntryKeepsItsStoreTag) {
    TISPSettings s;
    // A project load left Version in the environment store; a project save puts it again.
    s.PutSetting("PROJECT", "Version", EnvironmentStore, 1);
    s.PutSetting("PROJECT", "Version", ProjectStore, 2);
    EXPECT_EQ(Describe(s), std::vector<std::string>{"PROJECT/Version:1=2"});
}

TEST(SettingsStore, SectionOperationsMatchExactlyAndKeepOrder) {
    TISPSettings s;
    s.PutSetting("AUTOPROGRAM", "0", EnvironmentStore, true);
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "ATmega8");
    s.PutSetting("AUTOPROGRAM", "1", ProjectStore, false);
    s.PutSetting("autoprogram", "2", EnvironmentStore, true);
    s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");

    s.MoveSection("AUTOPROGRAM", ProjectStore);
    EXPECT_EQ(Describe(s),
              (std::vector<std::string>{"AUTOPROGRAM/0:0=True", "CONFIG/DEVICE:0=ATmega8",
                                        "AUTOPROGRAM/1:0=False", "autoprogram/2:1=True",
                                        "ENVIRONMENT/LASTDEVICE:1=ATmega8"}));

    s.DeleteSection(EnvironmentStore, "AUTOPROGRAM"); // only exact case, only that store
    EXPECT_EQ(s.Entries().size(), 5u);
    s.DeleteSection(ProjectStore, "AUTOPROGRAM");
    EXPECT_EQ(Describe(s),
              (std::vector<std::string>{"CONFIG/DEVICE:0=ATmega8", "autoprogram/2:1=True",
                                        "ENVIRONMENT/LASTDEVICE:1=ATmega8"}));

    s.ClearStore(EnvironmentStore);
    EXPECT_EQ(Describe(s), std::vector<std::string>{"CONFIG/DEVICE:0=ATmega8"});
}

TEST(SettingsStore, ValuesBecomeTextWhenStoredAndConvertOnDemand) {
    TMemoryRegistry reg;
    TISPSettings saved(&reg);
    saved.PutSetting("STK", "RESETDELAY", EnvironmentStore, 50);
    saved.PutSetting("STK", "PARTIALWRITE", EnvironmentStore, true);
    saved.SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
    EXPECT_EQ(reg.ReadString("Software\\quindo\\QUORIX\\GLOBAL\\STK", "RESETDELAY"), "50");
    EXPECT_EQ(reg.ReadString("Software\\quindo\\QUORIX\\GLOBAL\\STK", "PARTIALWRITE"), "True");

    saved.LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
    const TSettingValue delay = saved.GetSetting("STK", "RESETDELAY", 0);
    EXPECT_TRUE(delay.IsText());
    EXPECT_EQ(delay.AsString(), "50");
    EXPECT_EQ(delay.AsInteger(), 50);
    EXPECT_TRUE(saved.GetSetting("STK", "PARTIALWRITE", false).AsBoolean());
}

TEST(SettingsStore, ConversionsOfHandEditedText) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> integer;
        std::optional<bool> flag;
    };
    const Case cases[] = {
        {"50", 50, true},
        {"-1", -1, true},
        {" 7 ", 7, true},
        {"0", 0, false},
        {"True", std::nullopt, true},
        {"false", std::nullopt, false},
        {"", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"Yes", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TSettingValue v(c.text);
        if (c.integer)
            EXPECT_EQ(v.AsInteger(), *c.integer);
        else
            EXPECT_THROW(v.AsInteger(), EConvertError);
        if (c.flag)
            EXPECT_EQ(v.AsBoolean(), *c.flag);
        else
            EXPECT_THROW(v.AsBoolean(), EConvertError);
    }
    EXPECT_EQ(TSettingValue(false).AsString(), "False");
    EXPECT_EQ(TSettingValue(std::int64_t{-42}).AsString(), "-42");
    try {
        TSettingValue("abc").AsInteger();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(SettingsStore, WithoutARegistryTheRegistryFormStaysInTheStoresOwnMemory) {
    TISPSettings s; // no registry given: an in-memory one of its own
    s.PutSetting("ENVIRONMENT", "LASTHARDWARE", EnvironmentStore, "ZEL-ISP");
    s.SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
    s.ClearStore(EnvironmentStore);
    s.LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
    EXPECT_EQ(s.GetSetting("ENVIRONMENT", "LASTHARDWARE", "").AsString(), "ZEL-ISP");

    TISPSettings other; // shares nothing with the first
    other.LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
    EXPECT_EQ(other.GetSetting("ENVIRONMENT", "LASTHARDWARE", "none").AsString(), "none");
}

TEST(SettingsStore, ARegistryThatCannotBeWrittenStillLoadsButSaveReports) {
    struct TReadOnly : TMemoryRegistry {
        void Flush() override { throw std::runtime_error("Cannot write \"registry.reg\""); }
    } reg;
    reg.WriteString("Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT", "LASTDEVICE", "ATmega8");
    TISPSettings s(&reg);
    s.LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
    EXPECT_EQ(s.GetSetting("ENVIRONMENT", "LASTDEVICE", "").AsString(), "ATmega8");
    EXPECT_THROW(s.SaveStore(EnvironmentRegistryPath, false, EnvironmentStore), std::runtime_error);
}
