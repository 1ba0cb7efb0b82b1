// The stored programmer settings, the "ISP Configuration" dialog with both drivers' setup
// flows, and the information dialogs, with the scripted UI service answering the forms.

#include "common/SerialFixture.h"

#include "base/SilentAbort.h"
#include "programmer/ProgrammerInfoForm.h"
#include "programmer/ProgrammerSetupForm.h"
#include "programmer/SmartParallel.h"
#include "sim/SimParallelPort.h"
#include "ui/InformationTextForm.h"

#include <typeindex>

namespace zel {
namespace {

const std::string LptName(LptHardwareName);

class SetupTest : public SimSerialTest {
protected:
    // A parallel programmer on a simulated kit with `ports` ports, the board on LPT1.
    void MakeParallel(const std::string& deviceName, int ports = 1,
                      const std::string& faults = {}) {
        Make(deviceName, faults);
        auto kit = std::make_unique<sim::TSimParallelPort>(clock, *board, ports);
        lpt = kit.get();
        context.SetLptDriver(std::move(kit));
        parallelOwner = context.Hardware.CreateHardware(0);
        parallel = dynamic_cast<TSmartParallel*>(parallelOwner.get());
        parallel->SetDevice(*device);
        parallel->SetUIService(&ui);
        parallel->SetSettings(&settings);
    }

    // Answers the setup dialog with `answer` after `edit` ran on it; keeps what it showed.
    void Answer(std::function<void(TProgrammerSetupForm&)> edit,
                TModalResult answer = TModalResult::mrOk) {
        ui.OnForm<TProgrammerSetupForm>([this, edit, answer](TProgrammerSetupForm& dialog) {
            shownPorts = dialog.PortSelector.Items;
            shownDetails = dialog.PortDetails;
            shownPort = dialog.PortSelector.ItemIndex;
            shownSpeeds = dialog.scksel.Items;
            shownSpeed = dialog.scksel.ItemIndex;
            shownFlash = dialog.FlashTime.Edit.Text();
            shownEeprom = dialog.EEPROMTime.Edit.Text();
            shownReset = dialog.BODResetDelay.Edit.Text();
            if (edit)
                edit(dialog);
            return answer;
        });
    }

    sim::TSimParallelPort* lpt = nullptr;
    std::unique_ptr<TISPProgrammer> parallelOwner;
    TSmartParallel* parallel = nullptr;
    std::vector<std::string> shownPorts, shownDetails, shownSpeeds;
    int shownPort = -2, shownSpeed = -2;
    std::string shownFlash, shownEeprom, shownReset;
};

TEST_F(SetupTest, SettingsDefaultsRoundTripAndSectionsPerHardware) {
    Make("ATmega8");
    context.Link.SckSpeed = 9;
    context.Link.ResetDelay = 1;
    context.Link.PartialWrite = false;
    programmer->LoadSettings();
    EXPECT_EQ(programmer->PortIndex, 0);
    EXPECT_EQ(context.Link.SckSpeed, 0);
    EXPECT_EQ(programmer->FlashTime, 0);
    EXPECT_EQ(programmer->EepromTime, 0);
    EXPECT_TRUE(context.Link.PartialWrite);
    EXPECT_EQ(context.Link.ResetDelay, 50);

    programmer->PortIndex = 2;
    context.Link.SckSpeed = 4;
    programmer->FlashTime = 11;
    programmer->EepromTime = 12;
    context.Link.ResetDelay = 300;
    context.Link.PartialWrite = false;
    programmer->SaveSettings();
    std::vector<std::string> idents;
    for (const TSetting& entry : settings.Entries()) {
        EXPECT_EQ(entry.Section, ComName);
        EXPECT_EQ(entry.Store, EnvironmentStore);
        idents.push_back(entry.Ident + "=" + entry.Value.AsString());
    }
    EXPECT_EQ(idents,
              (std::vector<std::string>{"BASEPORT=2", "SCKSLOWDOWN=4", "FLASHTIME=11",
                                        "EEPROMTIME=12", "RESETDELAY=300", "PARTIALWRITE=False"}));

    // The parallel programmer keeps its own section.
    MakeParallel("ATmega8");
    parallel->LoadSettings();
    EXPECT_EQ(parallel->PortIndex, 0);
    EXPECT_EQ(context.Link.ResetDelay, 50);
    parallel->PortIndex = 1;
    parallel->SaveSettings();
    programmer->LoadSettings();
    EXPECT_EQ(programmer->PortIndex, 2);
    EXPECT_EQ(context.Link.ResetDelay, 300);
    EXPECT_FALSE(context.Link.PartialWrite);

    // Reads ignore letter case; a hand-edited value that is no number counts as absent.
    TISPSettings edited;
    edited.PutSetting("avr zel isp (com)", "baseport", EnvironmentStore, "3");
    edited.PutSetting(ComName, "SCKSLOWDOWN", EnvironmentStore, "fast");
    edited.PutSetting(ComName, "PARTIALWRITE", EnvironmentStore, "maybe");
    programmer->SetSettings(&edited);
    programmer->LoadSettings();
    EXPECT_EQ(programmer->PortIndex, 3);
    EXPECT_EQ(context.Link.SckSpeed, 0);
    EXPECT_TRUE(context.Link.PartialWrite);

    std::string family;
    programmer->GetFirmwareFamily(family);
    EXPECT_EQ(family, "divaro");
}

TEST_F(SetupTest, DialogComponentsAndDefaults) {
    Make("ATmega8");
    TProgrammerSetupForm dialog(ui, device, context.Link);
    EXPECT_EQ(dialog.Caption, "ISP Configuration");
    EXPECT_EQ(dialog.PortGroup.Caption, "Communications Device");
    EXPECT_EQ(dialog.SpeedGroup.Caption, "Programmer ISP Speed");
    EXPECT_EQ(dialog.TimingGroup.Caption, "Device Programming Options");
    EXPECT_EQ(dialog.ResetGroup.Caption, "Brown Out Reset Delay");
    EXPECT_EQ(dialog.FlashTimeLabel.Caption, "FLASH/PAGE:");
    EXPECT_EQ(dialog.EEPROMTimeLabel.Caption, "EEPROM:");
    EXPECT_EQ(dialog.PartialWriteBox.Caption, "Skip FF's in EEPROM Writes\\verify");
    EXPECT_TRUE(dialog.PartialWriteBox.Checked);
    EXPECT_NE(dialog.TimingHelp.Caption.find("built in defaults.  The default"), std::string::npos);
    EXPECT_NE(dialog.TimingHelp.Caption.find("device.\r\n\r\nYou can"), std::string::npos);
    for (const THexEditControl* edit : {&dialog.FlashTime, &dialog.EEPROMTime}) {
        EXPECT_EQ(edit->Edit.NumBase(), TEditBase::ebDec);
        EXPECT_TRUE(edit->Edit.Validate());
        EXPECT_EQ(edit->Edit.MaxValue(), 255);
        EXPECT_EQ(edit->MaxLength, 3);
    }
    EXPECT_FALSE(dialog.BODResetDelay.Edit.Validate());
    EXPECT_EQ(dialog.BODResetDelay.Edit.Value(), 20);
    EXPECT_EQ(dialog.OkButton.Caption, "Ok");
    EXPECT_EQ(dialog.CancelButton.Caption, "Cancel");
    EXPECT_EQ(dialog.DefaultsButton.Caption, "Defaults");
    EXPECT_FALSE(dialog.Advanced.Enabled);

    // "Defaults": the fastest speed and the device's delays; port, reset delay and the
    // check box stay.
    context.Link.LinkMode = 2;
    dialog.AddPort("LPT1");
    dialog.AddPort("LPT2");
    ui.OnForm<TProgrammerSetupForm>([](TProgrammerSetupForm& d) {
        d.scksel.ItemIndex = 4;
        d.FlashTime.Edit.SetValue(99);
        d.EEPROMTime.Edit.SetValue(98);
        d.PartialWriteBox.Checked = false;
        d.DefaultsButton.OnClick();
        d.OkButton.OnClick();
        return d.ModalResult;
    });
    EXPECT_TRUE(dialog.Execute(1, 3, true, 77));
    EXPECT_EQ(dialog.scksel.Text(), "Fastest ( > 8MHz )");
    EXPECT_EQ(dialog.FlashTime.Edit.Value(), device->FlashDelay);
    EXPECT_EQ(dialog.EEPROMTime.Edit.Value(), device->EepromDelay);
    // The device's own delays are no override.
    EXPECT_EQ(dialog.GetFlashTime(), 0);
    EXPECT_EQ(dialog.GetEepromTime(), 0);
    EXPECT_EQ(dialog.GetPort(), 1);
    EXPECT_EQ(dialog.GetResetDelay(), 77);
    EXPECT_FALSE(dialog.GetPartialWrite());
}

TEST_F(SetupTest, SerialSetupListsPortsAndSixSpeedsAndReconnects) {
    boardPortName = "COM2";
    Make("ATmega8");
    context.SerialPorts.SetLister([] {
        return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"};
    });
    Store("FLASHTIME", 40); // an override; the dialog shows the device's own delay
    Store("BASEPORT", 1);
    Connect();
    const int portsBefore = portsMade;
    context.Link.LinkMode = 2; // the setup turns the link mode to serial itself
    Answer([](TProgrammerSetupForm& d) {
        d.PortSelector.ItemIndex = 1;
        d.scksel.ItemIndex = 3;
        d.FlashTime.Edit.SetValue(12);
        d.EEPROMTime.Edit.SetValue(7);
        d.BODResetDelay.Edit.SetValue(99);
        d.PartialWriteBox.Checked = false;
    });
    programmer->ShowSetup();
    EXPECT_EQ(shownPorts, (std::vector<std::string>{"COM1", "COM2"}));
    EXPECT_EQ(shownDetails, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
    EXPECT_EQ(shownPort, 1);
    EXPECT_EQ(shownSpeeds.size(), 6u);
    EXPECT_EQ(shownSpeeds.back(), "Slow");
    EXPECT_EQ(shownSpeed, 0);
    EXPECT_EQ(shownFlash, std::to_string(device->FlashDelay));
    EXPECT_EQ(shownEeprom, std::to_string(device->EepromDelay));
    EXPECT_EQ(shownReset, "50");

    EXPECT_EQ(context.Link.LinkMode, 1);
    EXPECT_EQ(portsMade, portsBefore + 1) << "disconnected and connected again";
    EXPECT_EQ(port->DeviceName(), "COM2");
    EXPECT_EQ(settings.GetSetting(ComName, "BASEPORT", -1).AsInteger(), 1);
    EXPECT_EQ(settings.GetSetting(ComName, "SCKSLOWDOWN", -1).AsInteger(), 3);
    EXPECT_EQ(settings.GetSetting(ComName, "FLASHTIME", -1).AsInteger(), 12);
    EXPECT_EQ(settings.GetSetting(ComName, "EEPROMTIME", -1).AsInteger(), 7);
    EXPECT_FALSE(settings.GetSetting(ComName, "PARTIALWRITE", true).AsBoolean());
    // Settled here: the serial setup takes the reset delay back like the parallel one.
    EXPECT_EQ(settings.GetSetting(ComName, "RESETDELAY", -1).AsInteger(), 99);
    EXPECT_EQ(Log().Of('T').back().Data[0], 12);
    EXPECT_EQ(Log().Of('T').back().Data[2], 7);
    EXPECT_EQ(Log().Of('X').back().Data, (std::vector<std::uint8_t>{0, 99}));
}

// OK on the delays as shown (the device's own) stores no override, so the next device is
// programmed with its own delays; a changed value is an override.
TEST_F(SetupTest, OnlyAChangedDelayIsStoredAsAnOverride) {
    Make("ATmega8");
    context.SerialPorts.SetLister([] { return std::vector<std::string>{"/dev/ttyS0"}; });
    Connect();
    ASSERT_NE(device->FlashDelay, 0);
    Answer(nullptr);
    programmer->ShowSetup();
    EXPECT_EQ(shownFlash, std::to_string(device->FlashDelay));
    EXPECT_EQ(settings.GetSetting(ComName, "FLASHTIME", -1).AsInteger(), 0);
    EXPECT_EQ(settings.GetSetting(ComName, "EEPROMTIME", -1).AsInteger(), 0);

    const TDevice* mega103 = DeviceCatalogue().FindDevice("ATmega103", 4);
    ASSERT_NE(mega103, nullptr);
    ASSERT_GT(mega103->FlashDelay, device->FlashDelay);
    programmer->SetDevice(*mega103);
    programmer->LoadSettings();
    programmer->Disconnect();
    programmer->Connect();
    EXPECT_EQ(Log().Of('T').back().Data[0], mega103->FlashDelay);
    EXPECT_EQ(Log().Of('T').back().Data[2], mega103->EepromDelay);

    // A changed value (only the Flash delay here) holds for every device.
    Answer(
        [](TProgrammerSetupForm& d) { d.FlashTime.Edit.SetValue(d.FlashTime.Edit.Value() + 1); });
    programmer->ShowSetup();
    EXPECT_EQ(settings.GetSetting(ComName, "FLASHTIME", -1).AsInteger(), mega103->FlashDelay + 1);
    EXPECT_EQ(settings.GetSetting(ComName, "EEPROMTIME", -1).AsInteger(), 0);
}

TEST_F(SetupTest, SerialSpeedWithoutAChoiceIsStoredAs255AndSlowsEveryByte) {
    Make("ATmega8");
    context.SerialPorts.SetPin(1, "/dev/simulated");
    Store("SCKSLOWDOWN", 7);
    Connect();
    Answer({}); // OK at once: no speed is selected among six
    programmer->ShowSetup();
    EXPECT_EQ(shownSpeed, -1);
    EXPECT_EQ(context.Link.SckSpeed, 255);
    EXPECT_EQ(settings.GetSetting(ComName, "SCKSLOWDOWN", -1).AsInteger(), 255);
    EXPECT_EQ(board->Parameters().Speed, 0);
    const std::int64_t took = Elapsed([&] { programmer->SendByte('p'); });
    EXPECT_GE(took, 255 * 300 + 150);
    EXPECT_LE(took, 255 * 300 + 155);
    programmer->ReadAck();
}

TEST_F(SetupTest, SerialCancelAndOkWithoutAPortChangeNothing) {
    Make("ATmega8");
    context.SerialPorts.SetPin(1, "/dev/simulated");
    Connect();
    const auto stored = settings.Entries().size();
    const int ports = portsMade;

    Answer([](TProgrammerSetupForm& d) { d.scksel.ItemIndex = 5; }, TModalResult::mrCancel);
    EXPECT_NO_THROW(programmer->ShowSetup());
    EXPECT_EQ(context.Link.SckSpeed, 0);
    EXPECT_EQ(portsMade, ports);
    EXPECT_TRUE(Log().Commands.empty());

    // OK with no port entry selected: a failure line, nothing taken, saved or reopened.
    Answer([](TProgrammerSetupForm& d) {
        d.PortSelector.ItemIndex = -1;
        d.scksel.ItemIndex = 5;
    });
    EXPECT_EQ(MessageOf<EISPException>([&] { programmer->ShowSetup(); }), NoPortSelectedMessage);
    EXPECT_EQ(context.Link.SckSpeed, 0);
    EXPECT_EQ(settings.Entries().size(), stored);
    EXPECT_EQ(settings.GetSetting(ComName, "SCKSLOWDOWN", -1).AsInteger(), -1) << "never saved";
    EXPECT_EQ(portsMade, ports);
    EXPECT_TRUE(Log().Commands.empty());
}

TEST_F(SetupTest, ParallelSetupFlows) {
    MakeParallel("ATmega8", 4);
    parallel->Connect();
    EXPECT_EQ(context.Link.LinkMode, 2);
    // LPT4 is stored as chosen, but the next Connect drives LPT1 and the next save stores 0.
    Answer([](TProgrammerSetupForm& d) {
        d.PortSelector.ItemIndex = 3;
        d.scksel.ItemIndex = 7;
        d.BODResetDelay.Edit.SetValue(120);
    });
    parallel->ShowSetup();
    EXPECT_EQ(shownPorts, (std::vector<std::string>{"LPT1", "LPT2", "LPT3", "LPT4"}));
    EXPECT_EQ(shownPort, 0);
    EXPECT_EQ(shownSpeeds.size(), 8u);
    EXPECT_EQ(shownSpeeds.back(), "Slowest");
    EXPECT_EQ(settings.GetSetting(LptName, "BASEPORT", -1).AsInteger(), 3);
    EXPECT_EQ(settings.GetSetting(LptName, "RESETDELAY", -1).AsInteger(), 120);
    EXPECT_EQ(parallel->PortIndex, 0);
    EXPECT_EQ(board->Parameters().Speed, 255);
    parallel->SaveSettings();
    EXPECT_EQ(settings.GetSetting(LptName, "BASEPORT", -1).AsInteger(), 0);

    // Cancel is the silent abort, with nothing changed.
    Answer([](TProgrammerSetupForm& d) { d.scksel.ItemIndex = 1; }, TModalResult::mrCancel);
    EXPECT_EQ(MessageOf<EAbort>([&] { parallel->ShowSetup(); }), "Cancelled");
    EXPECT_EQ(context.Link.SckSpeed, 7);
}

TEST_F(SetupTest, ParallelInformation) {
    struct Case {
        const char* faults;
        std::vector<std::string> tail; // lines after the driver line
        std::string firmware;
    };
    const std::string devices = "Device Selected: ATmega8";
    for (const Case& c : {
             Case{"",
                  {"======== General Information =======", "Programmer ID: ZELISP v3",
                   "Hardware Version: 2.1", devices, "Target Device Signature: 1E9307 (OK)"},
                  "3.64"},
             Case{"no-target",
                  {"======== General Information =======", "Programmer ID: ZELISP v3",
                   "Hardware Version: 2.1", devices, "*Target device not responding"},
                  "3.64"},
             Case{"chip=ATmega16",
                  {"======== General Information =======", "Programmer ID: ZELISP v3",
                   "Hardware Version: 2.1", devices, "Signature Read 1E9403 Not Recognised",
                   "Correct Sig: 1E9307"},
                  "3.64"},
             Case{"no-board",
                  {"*Communications to Programmer Failed", "======== General Information ======="},
                  "Unknown Hardware not available"},
         }) {
        SCOPED_TRACE(c.faults);
        MakeParallel("ATmega8", 1, c.faults);
        try {
            parallel->Connect();
        } catch (const EISPException&) {
        }
        std::vector<std::string> shown;
        std::string firmware, software;
        ui.OnForm<TProgrammerInfoForm>([&](TProgrammerInfoForm& d) {
            shown = d.Info.Items;
            firmware = d.FirmRev.Caption;
            software = d.SoftRev.Caption;
            d.CopyButton.OnClick();
            d.CloseButton.OnClick();
            return d.ModalResult;
        });
        parallel->ShowInformation("1.2.3");
        std::vector<std::string> expected = {"Printer Port: LPT1 Port Address:378",
                                             "Printer Port Driver: OK"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(firmware, c.firmware);
        EXPECT_EQ(software, "1.2.3");
        std::string clip = "ISP Information\r\nISP Software Revision: 1.2.3\r\nISP Firmware "
                           "Revision: " +
                           c.firmware + "\r\nAdditional Information:\r\n";
        for (const std::string& line : expected)
            clip += line + "\r\n";
        EXPECT_EQ(ui.Clipboard, clip);
    }

    // Without the port driver: its line says so and the programmer is not reached.
    MakeParallel("ATmega8");
    lpt->SetDriverAvailable(false);
    std::vector<std::string> shown;
    ui.OnForm<TProgrammerInfoForm>([&](TProgrammerInfoForm& form) {
        shown = form.Info.Items;
        return TModalResult::mrOk;
    });
    parallel->ShowInformation("1.2.3");
    EXPECT_EQ(shown, (std::vector<std::string>{"Printer Port: LPT1 Port Address:000",
                                               "Printer Port Driver: Unavailable",
                                               "*Communications to Programmer Failed",
                                               "======== General Information ======="}));

    TProgrammerInfoForm dialog(ui);
    EXPECT_EQ(dialog.Caption, "ISP Information");
    EXPECT_EQ(dialog.SoftRevLabel.Caption, "ISP Version:");
    EXPECT_EQ(dialog.FirmRevLabel.Caption, "ISP Firmware Revision:");
    EXPECT_EQ(dialog.InfoLabel.Caption, "Additional Information:");
}

TEST_F(SetupTest, SerialInformationGoesToTheInformationDialog) {
    const std::vector<std::string> head = {
        "======== Programmer Connection =======", "Hardware Selected: AVR ZEL ISP (COM)",
        "Connection Method: Serial Port", "Port Number: 1"};
    const std::vector<std::string> programmerLines = {"======== General Information =======",
                                                      "Programmer ID: ZELISP v3",
                                                      "Hardware Version: 2.1",
                                                      "Firmware Version: 3.64",
                                                      "======== Device Information =======",
                                                      "Device Selected: ATmega8"};
    struct Case {
        const char* faults;
        bool connect;
        std::vector<std::string> tail;
    };
    for (const Case& c : {
             Case{"", true, {"Target Device Signature: 1E9307 (OK)"}},
             Case{"no-target", true, {"*Target device not responding"}},
             Case{"chip=ATmega16",
                  true,
                  {"*Target Device Signature Mismatch", "*Signature Read1E9403",
                   "*Correct Sig1E9307"}},
             // Not connected yet: the target check connects.
             Case{"", false, {"Target Device Signature: 1E9307 (OK)"}},
             Case{"no-board", false, {}},
         }) {
        SCOPED_TRACE(std::string(c.faults) + (c.connect ? " connected" : ""));
        Make("ATmega8", c.faults);
        if (c.connect)
            programmer->Connect();
        TInformationTextForm dialog(ui);
        programmer->SetInformationDialog(&dialog);
        std::vector<std::string> shown;
        ui.OnForm<TInformationTextForm>([&](TInformationTextForm& form) {
            shown = form.TextBox.Lines;
            return TModalResult::mrOk;
        });
        ui.FormsShown.clear();
        programmer->ShowInformation("ignored");
        std::vector<std::string> expected = head;
        expected.push_back(c.connect ? "Driver Status: Connected"
                                     : "*Driver Status: Not Connected");
        expected.push_back("Max Read Timeout: " + std::string(c.connect ? "500000" : "0"));
        expected.push_back("Max Write Timeout: " + std::string(c.connect ? "500000" : "0"));
        if (std::string(c.faults) == "no-board") {
            expected.push_back("*Communications to Programmer Failed");
            expected.push_back("======== General Information =======");
        } else {
            expected.insert(expected.end(), programmerLines.begin(), programmerLines.end());
            expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(ui.FormsShown, std::vector<std::type_index>{typeid(TInformationTextForm)});
        EXPECT_EQ(dialog.TextBox.Lines, expected) << "the main window's dialog holds the text";
    }
}

} // namespace
} // namespace zel
