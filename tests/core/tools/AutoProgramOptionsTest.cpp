// The auto-program options: both numberings of the store, the dialog's rules, and the
// production log's file.

#include "tools/AutoProgramOptions.h"
#include "common/ScriptedUIService.h"
#include "settings/ISPSettings.h"
#include "tools/AutoProgramForm.h"
#include "tools/ProductionLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zel::test {
namespace {

std::vector<int> CheckedSteps(const TAutoProgramOptions& options) {
    std::vector<int> steps;
    for (int i = 0; i < AutoProgramStepCount; ++i)
        if (options.Checked[i])
            steps.push_back(i);
    return steps;
}

TEST(AutoProgramOptionsTest, OlderNumberingIsReadThroughItsMapping) {
    // Stored ident -> item, as stores without "PROJECT"/"Version" 2 number them.
    const std::pair<const char*, int> table[] = {
        {"0", apReloadFiles},     {"1", apReadEEPROM},       {"2", apEraseDevice},
        {"3", apProgramFlash},    {"4", apVerifyFlash},      {"5", apProgramEEPROM},
        {"6", apVerifyEEPROM},    {"7", apProgramFuses},     {"8", apProgramLockbits},
        {"9", apIncrementSerial}, {"10", apCopyCalibration}, {"11", apRun}};
    for (const char* version : {"", "1", "3", "junk"}) {
        for (const auto& [ident, item] : table) {
            TISPSettings settings;
            if (*version)
                settings.PutSetting("PROJECT", "Version", EnvironmentStore, version);
            settings.PutSetting("AUTOPROGRAM", ident, EnvironmentStore, "True");
            TAutoProgramOptions options;
            options.Load(settings);
            EXPECT_EQ(CheckedSteps(options), std::vector<int>{item})
                << "version '" << version << "' ident " << ident;
        }
    }
    EXPECT_EQ(AutoProgramItemText(apCopyCalibration), "Copy RC Calibration Byte");
}

TEST(AutoProgramOptionsTest, SavedInTheCurrentNumberingAndReadBack) {
    TISPSettings settings;
    settings.PutSetting("AUTOPROGRAM", "10", EnvironmentStore, "True"); // old: calibration
    TAutoProgramOptions options;
    options.Load(settings);
    options.Checked[apFusesFirst] = true;
    options.LogFile = "/var/log/line 1.csv";
    options.Save(settings);

    EXPECT_EQ(settings.GetSetting("PROJECT", "Version", 0).AsInteger(), 2);
    EXPECT_TRUE(settings.GetSetting("AUTOPROGRAM", "4", false).AsBoolean());
    EXPECT_FALSE(settings.GetSetting("AUTOPROGRAM", "10", true).AsBoolean());
    for (const TSetting& s : settings.Entries())
        EXPECT_EQ(s.Store, EnvironmentStore) << s.Section << "/" << s.Ident;
    TAutoProgramOptions again;
    again.Load(settings);
    EXPECT_EQ(again, options);
    EXPECT_EQ(CheckedSteps(again), (std::vector<int>{apFusesFirst, apCopyCalibration}));

    // A value edited into something that is no flag reads as unchecked.
    settings.PutSetting("AUTOPROGRAM", "4", EnvironmentStore, "maybe");
    again.Load(settings);
    EXPECT_EQ(CheckedSteps(again), std::vector<int>{apFusesFirst});
}

TEST(AutoProgramOptionsTest, StepWordsNameEveryStepOnce) {
    for (int i = 0; i < AutoProgramStepCount; ++i)
        EXPECT_EQ(FindAutoProgramStep(AutoProgramStepWord(i)), i);
    EXPECT_EQ(FindAutoProgramStep("program"), std::nullopt);
    EXPECT_EQ(FindAutoProgramStep("Erase"), std::nullopt);
}

class AutoProgramFormTest : public ::testing::Test {
protected:
    TScriptedUIService ui;
    TAutoProgramForm form{ui};
    TISPSettings settings;

    void Click(int item) {
        form.StepList.Checked[item] = !form.StepList.Checked[item];
        form.StepList.OnClickCheck(item);
    }
};

TEST_F(AutoProgramFormTest, WithoutEepromAClickTakesEraseAndSerialOut) {
    ui.OnForm<TAutoProgramForm>([this](TAutoProgramForm& f) {
        Click(apEraseDevice);
        Click(apIncrementSerial);
        EXPECT_FALSE(f.StepList.Checked[apEraseDevice]);
        EXPECT_FALSE(f.StepList.Checked[apIncrementSerial]);
        Click(apProgramFlash);
        EXPECT_TRUE(f.StepList.Checked[apProgramFlash]);
        f.OKButton.OnClick();
        return f.ModalResult;
    });
    ASSERT_TRUE(form.ShowOptions(false, false, settings, 0));
    TAutoProgramOptions stored;
    stored.Load(settings);
    EXPECT_EQ(CheckedSteps(stored), std::vector<int>{apProgramFlash});

    // With EEPROM a click toggles only its own box.
    TAutoProgramForm second(ui);
    ui.OnForm<TAutoProgramForm>([](TAutoProgramForm& f) {
        f.StepList.Checked[apEraseDevice] = true;
        f.StepList.OnClickCheck(apEraseDevice);
        f.StepList.Checked[apIncrementSerial] = true;
        f.StepList.OnClickCheck(apIncrementSerial);
        f.OKButton.OnClick();
        return f.ModalResult;
    });
    ASSERT_TRUE(second.ShowOptions(true, false, settings, 0));
    stored.Load(settings);
    EXPECT_EQ(CheckedSteps(stored),
              (std::vector<int>{apEraseDevice, apIncrementSerial, apProgramFlash}));
}

TEST_F(AutoProgramFormTest, ShowOptionsPreparesTheItemsAndSavesOnlyOnOk) {
    TAutoProgramOptions stored;
    stored.Checked[apProgramFuses] = true;
    stored.Checked[apProgramFlash] = true;
    stored.Save(settings);
    form.SetItemEnabled(apProgramFuses, false);
    std::optional<std::uint8_t> selected;
    ui.OnForm<TAutoProgramForm>([&](TAutoProgramForm& f) {
        EXPECT_EQ(f.StepList.Items[apProgramFlash], "Program & Verify Flash Memory");
        EXPECT_FALSE(f.StepList.Checked[apProgramFuses]);
        EXPECT_TRUE(f.StepList.Checked[apProgramFlash]);
        selected = static_cast<std::uint8_t>(f.SpeedList.ItemIndex);
        f.SpeedList.ItemIndex = 6;
        return TModalResult::mrCancel; // closed by its frame
    });
    EXPECT_EQ(form.ShowOptions(true, true, settings, 3), std::nullopt);
    EXPECT_EQ(selected, 3);
    TAutoProgramOptions after;
    after.Load(settings);
    EXPECT_TRUE(after.Checked[apProgramFuses]); // nothing saved

    TAutoProgramForm paged(ui);
    ui.OnForm<TAutoProgramForm>([](TAutoProgramForm& f) {
        EXPECT_EQ(f.StepList.Items[apProgramFlash], "Program Flash Memory");
        f.SpeedList.ItemIndex = 5;
        f.OKButton.OnClick();
        return f.ModalResult;
    });
    EXPECT_EQ(paged.ShowOptions(true, false, settings, 3), 5);
}

TEST_F(AutoProgramFormTest, LogIsChosenThroughAFileDialog) {
    // Checking the box without a file asks for one; cancelling leaves it unchecked.
    ui.SaveAnswers.push_back(std::nullopt);
    form.LogCheck.Checked = true;
    form.LogCheck.OnClick();
    EXPECT_FALSE(form.LogCheck.Checked);
    EXPECT_EQ(form.Options().LogFile, "");
    ui.SaveAnswers.push_back(TFileDialogResult{"/tmp/line.csv", 1});
    form.LogFileButton.OnClick();
    EXPECT_TRUE(form.LogCheck.Checked);
    EXPECT_EQ(form.Options().LogFile, "/tmp/line.csv");
    EXPECT_EQ(ui.SaveRequests.back().DefaultExt, "csv");
    // Unchecked: no log, and the name is kept for the next time.
    form.LogCheck.Checked = false;
    form.LogCheck.OnClick();
    EXPECT_EQ(form.Options().LogFile, "");
    form.LogCheck.Checked = true;
    form.LogCheck.OnClick();
    EXPECT_EQ(form.Options().LogFile, "/tmp/line.csv");
    EXPECT_EQ(ui.SaveRequests.size(), 2u);
}

TEST(ProductionLogTest, FieldsAreQuotedWhereCsvNeedsIt) {
    const std::pair<const char*, const char*> table[] = {
        {"ok", "ok"},
        {"", ""},
        {"L=E1 H=D9", "L=E1 H=D9"},
        {"Flash Verification: Flash: Verification Failed",
         "Flash Verification: Flash: Verification Failed"},
        {"Error: a, b", "\"Error: a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {" padded", "\" padded\""},
    };
    for (const auto& [text, field] : table)
        EXPECT_EQ(CsvField(text), field) << text;
}

TEST(ProductionLogTest, AppendsToTheFileWithOneHeaderAndFlushesEachRecord) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("zel-production-log-" + std::to_string(::getpid()) + ".csv");
    std::filesystem::remove(path);
    auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    TProductionRecord r;
    r.Time = "2026-12-21T03:05:09+01:00";
    r.Device = "ATmega8";
    r.Serial = "0101";
    r.Result = "ok";
    r.Seconds = 2.5;
    {
        TProductionLog log(path.string());
        log.Append(r);
        // Flushed while the log is still open: a crash now loses nothing.
        EXPECT_EQ(read(), std::string(ProductionLogHeader) +
                              "\n2026-12-21T03:05:09+01:00,ATmega8,,0101,,,,,,ok,2.5\n");
    }
    r.Result = "Program Flash Memory: Error: x, y";
    TProductionLog(path.string()).Append(r);
    const std::string text = read();
    EXPECT_EQ(text.find(ProductionLogHeader), 0u);
    EXPECT_EQ(text.find(ProductionLogHeader, 1), std::string::npos);
    EXPECT_NE(text.find(",\"Program Flash Memory: Error: x, y\",2.5\n"), std::string::npos);
    std::filesystem::remove(path);

    EXPECT_THROW(TProductionLog("/nonexistent-folder/log.csv"), std::runtime_error);
}

TEST(ProductionLogTest, TimeIsIsoLocalWithItsOffset) {
    const std::string t = IsoLocalTime(1'800'000'000);
    // 2027-01-15T08:00:00+00:00 in UTC; other zones shift it, the shape stays.
    ASSERT_EQ(t.size(), 25u) << t;
    EXPECT_EQ(t[4], '-');
    EXPECT_EQ(t[10], 'T');
    EXPECT_TRUE(t[19] == '+' || t[19] == '-') << t;
    EXPECT_EQ(t[22], ':');
}

} // namespace
} // namespace zel::test
