// Auto program: the F5 sequence, its options dialog and the production log.
#include "commands/AutoProgramCommands.h"

#include "app/ActionNames.h"
#include "app/MainForm.h"
#include "base/Clock.h"
#include "commands/DeviceCommands.h"
#include "commands/FileMenuCommands.h"
#include "commands/ToolCommands.h"
#include "devices/DeviceObj.h"
#include "fuses/BaseFuseFrame.h"
#include "programmer/SessionContext.h"
#include "tools/Checksums.h"
#include "tools/SerialNumbers.h"

#include <exception>

namespace zel {

namespace {

constexpr const char* OptionsItem = "AutoProgramOptions1";
constexpr const char* SelfTestItem = "Programming1";

std::string Hex2(std::uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 15]};
}

std::string UsedCrc32(const THexList& buffer) {
    const auto values = buffer.Values();
    const std::uint32_t crc =
        Checksum(TChecksumAlgorithm::Crc32, values.first(buffer.UsedLength()));
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += Hex2(static_cast<std::uint8_t>(crc >> shift));
    return text;
}

std::string BitsHex(const std::string& bits) {
    return Hex2(BitsToByte(bits));
}

} // namespace

// What one run has gathered for its record.
struct TAutoProgramCommands::TRunState {
    std::uint32_t StartTick = 0;
    TProductionRecord Record;
    bool Failed = false;
    int Step = -1; // the step that runs; -1 before the first
};

TAutoProgramCommands::TAutoProgramCommands(TMain& main, TDeviceCommands& device,
                                           TToolCommands& tools, TFileMenuCommands& files)
    : main_(main), device_(device), tools_(tools), files_(files) {}

TAutoProgramCommands::~TAutoProgramCommands() {
    Detach();
}

void TAutoProgramCommands::Attach() {
    TAction& action = main_.Actions[actions::AutoProgram];
    action.OnExecute = [this] { AutoProgramExecute(); };
    action.OnUpdate = [this](TAction& self) { AutoProgramUpdate(self); };
    if (TMenuItem* item = main_.MainMenu.Find(OptionsItem)) {
        item->OnClick = [this] { AutoProgramoptionsExecute(); };
        item->OnUpdate = [](TMenuItem& self) { self.Enabled = true; };
    }
    if (TMenuItem* item = main_.MainMenu.Find(SelfTestItem)) {
        item->OnClick = [this] { Programming1Click(); };
        item->OnUpdate = [this](TMenuItem& self) { self.Enabled = main_.CanRunCommand(); };
    }
}

void TAutoProgramCommands::Detach() {
    TAction& action = main_.Actions[actions::AutoProgram];
    action.OnExecute = nullptr;
    action.OnUpdate = nullptr;
    action.Enabled = false;
    for (const char* name : {OptionsItem, SelfTestItem}) {
        if (TMenuItem* item = main_.MainMenu.Find(name)) {
            item->OnClick = nullptr;
            item->OnUpdate = nullptr;
            item->Enabled = false;
        }
    }
}

const TDevice* TAutoProgramCommands::SelectedDevice() const {
    if (main_.CurrentProgrammer && main_.CurrentProgrammer->Device)
        return main_.CurrentProgrammer->Device;
    return main_.CurrentProject ? main_.CurrentProject->Device() : nullptr;
}

bool TAutoProgramCommands::HasEeprom() const {
    const TDevice* device = SelectedDevice();
    return device && device->EepromSize != 0;
}

TAutoProgramOptions TAutoProgramCommands::StoredOptions() const {
    TAutoProgramOptions options;
    options.Load(*main_.AppSettings);
    return options;
}

void TAutoProgramCommands::AutoProgramUpdate(TAction& action) {
    action.Enabled = main_.CanRunCommand();
}

void TAutoProgramCommands::ApplySpeed(std::uint8_t speed) {
    if (!main_.CurrentProgrammer || speed == main_.Context().Link.SckSpeed)
        return;
    main_.Context().Link.SckSpeed = speed;
    main_.CurrentProgrammer->SaveSettings();
}

void TAutoProgramCommands::AutoProgramoptionsExecute() {
    TAutoProgramForm dialog(main_.UI());
    const TDevice* device = SelectedDevice();
    const bool fuses = device && main_.CurrentProgrammer &&
                       device->HasCapability(main_.CurrentProgrammer->HardwareMask(), dcWriteFuses);
    dialog.SetItemEnabled(apProgramFuses, fuses);
    dialog.SetItemEnabled(apFusesFirst, fuses);
    const bool calibration =
        device && main_.CurrentProgrammer &&
        (device->HasCapability(main_.CurrentProgrammer->HardwareMask(), dcCalibrationByte) ||
         device->HasCapability(main_.CurrentProgrammer->HardwareMask(), dcFourCalibrationBytes));
    dialog.SetItemEnabled(apCopyCalibration, calibration);
    const std::optional<std::uint8_t> speed =
        dialog.ShowOptions(HasEeprom(), device && device->PageSize == 0, *main_.AppSettings,
                           main_.Context().Link.SckSpeed);
    if (speed)
        ApplySpeed(*speed);
}

void TAutoProgramCommands::RunStep(int step, TRunState& run) {
    TMain& m = main_;
    switch (step) {
    case apReloadFiles:
        files_.ReloadFlashExecute();
        files_.ReloadEEPROMExecute();
        break;
    case apFusesFirst:
    case apProgramFuses:
        device_.ProgramFusesExecute();
        break;
    case apReadEEPROM:
        device_.ReadEEPROMExecute();
        break;
    case apEraseDevice:
        device_.DeviceEraseExecute();
        break;
    case apCopyCalibration: {
        const std::vector<std::uint8_t> bytes = tools_.CopyCalibrationStep();
        std::string text;
        for (std::uint8_t b : bytes)
            text += (text.empty() ? "" : " ") + Hex2(b);
        run.Record.Calibration = text;
        m.ShowPage("FlashTab");
        break;
    }
    case apIncrementSerial: {
        const std::uint32_t before = tools_.SerialNumberForm.CurrentSerial();
        const std::size_t lines = m.StatusLog.Items.size();
        tools_.IncrementSerial();
        const TSerialNumberSettings s = tools_.SerialNumberForm.Settings();
        // The number is this run's once it was taken, stored or not: no later run gets it.
        if (s.Serial != before)
            run.Record.Serial = SerialHex(s.Serial, static_cast<int>(2 * SerialByteCount(s.Size)));
        m.RepaintViewers();
        m.ShowPage("FlashTab");
        if (s.Mode != snDisabled && m.StatusLog.Items.size() == lines && !run.Failed) {
            run.Failed = true;
            run.Record.Result =
                std::string(AutoProgramItemText(step)) + ": " + LocationNotValidMessage;
        }
        break;
    }
    case apProgramFlash:
        device_.ProgramFlashExecute();
        break;
    case apVerifyFlash:
        device_.VerifyFlashExecute();
        break;
    case apProgramEEPROM:
        device_.ProgramEEPROMExecute();
        break;
    case apVerifyEEPROM:
        device_.VerifyeepromExecute();
        break;
    case apProgramLockbits:
        device_.ProgramLockbitsExecute();
        break;
    case apRun:
        device_.DeviceRunExecute();
        break;
    default:
        break;
    }
    // The fuse and lock bytes the step has programmed, as the frame holds them.
    if ((step == apFusesFirst || step == apProgramFuses || step == apProgramLockbits) &&
        m.FuseFrame && m.CurrentProgrammer && m.CurrentProgrammer->Device && !m.StatusFailed()) {
        const TDevice& device = *m.CurrentProgrammer->Device;
        const THardwareMask mask = m.CurrentProgrammer->HardwareMask();
        TBaseFuseForm& frame = *m.FuseFrame;
        if (step == apProgramLockbits) {
            run.Record.Lockbits = Hex2(frame.PendingLockBits());
        } else {
            std::string fuses;
            if (device.HasCapability(mask, dcWriteFuses))
                fuses = "L=" + BitsHex(frame.PendingLowFuses());
            if (device.HasCapability(mask, dcHighFuses))
                fuses += " H=" + BitsHex(frame.PendingHighFuses());
            if (device.HasCapability(mask, dcExtFuses))
                fuses += " E=" + BitsHex(frame.PendingExtFuses());
            run.Record.Fuses = fuses;
        }
    }
}

void TAutoProgramCommands::AutoProgramExecute() {
    if (main_.AutoProgramRunning)
        return;
    main_.AutoProgramRunning = true;
    main_.SequenceMode = true;
    auto leave = [this] {
        main_.AutoProgramRunning = false;
        main_.SequenceMode = false;
    };

    TRunState run;
    run.StartTick = main_.Context().Clock().TickCount();
    run.Record.Time = IsoLocalTime(WallClock());
    const TDevice* device = SelectedDevice();
    run.Record.Device = device ? device->Name : std::string();
    const std::string logFile = LogFileOverride ? *LogFileOverride : StoredOptions().LogFile;
    try {
        main_.StartOp("Auto Programming Device");
        TAutoProgramOptions options = StepsOverride ? *StepsOverride : StoredOptions();
        ++main_.DevicesProgrammed;
        if (!StepsOverride && !options.AnyChecked()) {
            TAutoProgramForm dialog(main_.UI());
            const std::optional<std::uint8_t> speed =
                dialog.ShowOptions(HasEeprom(), device && device->PageSize == 0, *main_.AppSettings,
                                   main_.Context().Link.SckSpeed);
            if (speed)
                ApplySpeed(*speed);
            options = dialog.Options();
        }
        if (logFile.empty())
            log_.reset();
        else if (!log_ || log_->Path() != logFile)
            log_ = std::make_unique<TProductionLog>(logFile);
        if (!logFile.empty() && main_.CurrentProgrammer) {
            // For the record only: a target that does not answer fails in its first step.
            try {
                main_.CurrentProgrammer->ReadSignature(run.Record.Signature);
            } catch (const EAbortOp&) {
                throw;
            } catch (const std::exception&) {
                run.Record.Signature.clear();
            }
        }
        const bool eeprom = HasEeprom();
        for (int step = 0; step < AutoProgramStepCount; ++step) {
            if (!options.Checked[step] || (IsEepromStep(step) && !eeprom))
                continue;
            run.Step = step;
            const std::size_t lines = main_.StatusLog.Items.size();
            RunStep(step, run);
            // A failure line without an exception (a blank Flash buffer) does not stop the
            // sequence, but the board is not a good one.
            if (!run.Failed && main_.StatusLog.Items.size() != lines && main_.StatusFailed()) {
                run.Failed = true;
                run.Record.Result =
                    std::string(AutoProgramItemText(step)) + ": " + main_.StatusLog.Items.back();
            }
        }
        leave();
        main_.EndOp("Auto Program: Complete (" + std::to_string(main_.DevicesProgrammed) +
                    " devices programmed this session");
    } catch (...) {
        leave();
        const std::exception_ptr error = std::current_exception();
        const std::size_t lines = main_.StatusLog.Items.size();
        main_.Dispatch([error] { std::rethrow_exception(error); }, "AutoProgram");
        if (!run.Failed) {
            run.Failed = true;
            const std::string where =
                run.Step >= 0 ? std::string(AutoProgramItemText(run.Step)) : "Auto Program";
            run.Record.Result =
                where + ": " +
                (main_.StatusLog.Items.size() != lines ? main_.StatusLog.Items.back()
                                                       : std::string("failed"));
        }
    }
    FinishRecord(run);
}

void TAutoProgramCommands::FinishRecord(TRunState& run) {
    TProductionRecord& r = run.Record;
    if (!run.Failed)
        r.Result = "ok";
    if (main_.CurrentProject) {
        r.FlashCrc = UsedCrc32(main_.CurrentProject->FlashBuffer);
        if (HasEeprom())
            r.EepromCrc = UsedCrc32(main_.CurrentProject->EEPROMBuffer);
    }
    r.Seconds = (main_.Context().Clock().TickCount() - run.StartTick) / 1000.0;
    lastRun_ = TAutoProgramRun{!run.Failed, r};
    if (log_)
        main_.Dispatch([&] { log_->Append(r); }, "AutoProgram");
}

} // namespace zel
