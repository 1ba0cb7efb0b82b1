#include "cli/BatchRun.h"

#include "app/MainForm.h"
#include "base/StatusText.h"
#include "base/WholeFile.h"
#include "base/isperrors.h"
#include "cli/BatchUIService.h"
#include "cli/BatchView.h"
#include "commands/AutoProgramCommands.h"
#include "commands/DeviceCommands.h"
#include "commands/MainCommands.h"
#include "devices/DeviceObj.h"
#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseReview.h"
#include "session/Session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace zel::cli {

namespace {

// A step the window's command cannot take: the run's own failure, not a status line.
class EStepRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string DeviceName(const TMain& main) {
    const TISPProgrammer* programmer = main.CurrentProgrammer.get();
    return programmer && programmer->Device ? programmer->Device->Name : std::string("no device");
}

// program-fuses=elf, program-lockbits=elf: the bytes of the ELF file in the Flash buffer.
std::vector<std::string> ElfValues(const TMain& main, const TBatchStep& step) {
    const THexList* flash = main.CurrentProject ? &main.CurrentProject->FlashBuffer : nullptr;
    std::vector<std::string> values;
    if (step.Kind->Argument == TStepArgument::LockValue) {
        if (!flash || !flash->FileLock)
            throw EStepRefused("the Flash buffer holds no .lock section of an ELF file");
        values.push_back(ByteToBits(*flash->FileLock));
        return values;
    }
    if (!flash || flash->FileFuses.empty())
        throw EStepRefused("the Flash buffer holds no .fuse section of an ELF file");
    for (std::uint8_t byte : flash->FileFuses)
        values.push_back(ByteToBits(byte));
    return values;
}

// The values of program-fuses and program-lockbits go into the fuse frame, as a user would
// set them there before pressing the command.
void ShowValues(TMain& main, const TBatchStep& step) {
    const std::vector<std::string> values = step.FromElf ? ElfValues(main, step) : step.Values;
    if (values.empty())
        return;
    TISPProgrammer* programmer = main.CurrentProgrammer.get();
    if (!programmer || !programmer->Device || !main.FuseFrame)
        throw EStepRefused("no device is selected");
    const TDevice& device = *programmer->Device;
    const THardwareMask mask = programmer->HardwareMask();
    TBaseFuseForm& frame = *main.FuseFrame;
    auto need = [&](TDeviceCapabilities flag, const char* what) {
        if (!device.HasCapability(mask, flag))
            throw EStepRefused(device.Name + " has no " + what);
    };
    if (step.Kind->Argument == TStepArgument::LockValue) {
        need(dcWriteLockBits, "writable lock bits");
        frame.ShowLockBits(values[0]);
        return;
    }
    need(dcWriteFuses, "writable fuse bytes");
    // The named form leaves a byte it does not name empty: the frame keeps that one.
    const auto given = [&](std::size_t i) { return values.size() > i && !values[i].empty(); };
    if (given(0))
        frame.ShowLowFuses(values[0]);
    if (given(1)) {
        need(dcHighFuses, "high fuse byte");
        frame.ShowHighFuses(values[1]);
    }
    if (given(2)) {
        need(dcExtFuses, "extended fuse byte");
        frame.ShowExtFuses(values[2]);
    }
}

// A requested bit the write will not carry as asked (SPIEN, which serial programming cannot
// turn off; a fixed bit of the byte) is said before the step runs.
void ReportNotAsRequested(TMain& main, const TBatchStep& step) {
    const std::vector<std::string> values = step.FromElf ? ElfValues(main, step) : step.Values;
    if (values.empty() || !main.FuseFrame)
        return;
    TBaseFuseForm& frame = *main.FuseFrame;
    const auto report = [&](TFuseByte byte, const std::string& map, const std::string& requested,
                            const std::string& written) {
        for (const std::string& text : BitsNotAsRequested(byte, map, requested, written))
            std::fprintf(stderr, "zel-isp-cli: %s: %s: %s\n", EscapeControls(step.Text).c_str(),
                         std::string(FuseByteName(byte)).c_str(), text.c_str());
    };
    std::fflush(stdout);
    if (step.Kind->Argument == TStepArgument::LockValue) {
        report(TFuseByte::Lock, frame.LockMap, values[0], ByteToBits(frame.PendingLockBits()));
    } else {
        const auto given = [&](std::size_t i) { return values.size() > i && !values[i].empty(); };
        if (given(0))
            report(TFuseByte::Low, frame.LowMap, values[0], frame.PendingLowFuses());
        if (given(1))
            report(TFuseByte::High, frame.HighMap, values[1], frame.PendingHighFuses());
        if (given(2))
            report(TFuseByte::Ext, frame.ExtMap, values[2], frame.PendingExtFuses());
    }
    std::fflush(stderr);
}

void Refuse(const TBatchStep& step, const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "zel-isp-cli: %s: %s\n", EscapeControls(step.Text).c_str(),
                 EscapeControls(why).c_str());
    std::fflush(stderr);
}

// A custom calibration address must lie in the chosen memory: the form would clamp it.
void CheckCalibrationAddress(TMain& main, const TBatchStep& step) {
    if (step.CalibrationKind != ckCustomFlash && step.CalibrationKind != ckCustomEEPROM)
        return;
    const TISPProgrammer* programmer = main.CurrentProgrammer.get();
    if (!programmer || !programmer->Device)
        throw EStepRefused("no device is selected");
    const TDevice& device = *programmer->Device;
    const bool flash = step.CalibrationKind == ckCustomFlash;
    const std::int32_t size = flash ? device.FlashSize : device.EepromSize;
    if (step.Address >= size)
        throw EStepRefused("the address is beyond the " + std::string(flash ? "Flash" : "EEPROM") +
                           " of " + device.Name + " (" + std::to_string(size) + " bytes)");
}

// The steps that are no action of the window: the serial number's value and ApplySerial.
// serial=N gives the number the first board starts from; later boards go on from the
// number the one before took, so none is given twice.
bool RunSerialStep(TMain& main, TToolCommands& tools, const TBatchStep& step,
                   const std::function<std::size_t()>& lines, bool firstBoard) {
    if (step.Kind->Argument == TStepArgument::SerialNumber) {
        if (firstBoard)
            tools.SerialNumberForm.SetCurrentSerial(step.Serial);
        return true;
    }
    if (tools.SerialNumberForm.Settings().Mode == snDisabled) {
        Refuse(step, "serial numbering is Disabled (give --serial-mode flash or eeprom)");
        return false;
    }
    const std::size_t linesBefore = lines();
    main.Dispatch([&tools] { tools.ApplySerial(); }, "OKButton");
    if (lines() == linesBefore || !main.StatusText.starts_with("0|")) {
        if (lines() == linesBefore)
            Refuse(step, "the serial number was not stored");
        return false;
    }
    return true;
}

// The self-test: it counts what fails and ends with its closing line.
bool RunSelfTest(TMain& main, TAutoProgramCommands& autoProgram, const TBatchStep& step,
                 const std::function<std::size_t()>& lines) {
    if (!main.CanRunCommand()) {
        Refuse(step, "no programmer is ready");
        return false;
    }
    const std::size_t linesBefore = lines();
    main.Dispatch([&autoProgram] { autoProgram.Programming1Click(); }, "Programming1");
    return lines() != linesBefore && main.StatusText.starts_with("0|Prep7: Complete");
}

// The fuse bytes the fuse frame holds, by the names avrdude users know, in hex:
// {"Low", "E1"}, {"High", "D9"}, {"Ext", "FF"}; only the bytes the device has.
std::vector<std::pair<std::string, std::string>> FuseBytes(TMain& main) {
    std::vector<std::pair<std::string, std::string>> bytes;
    TISPProgrammer* programmer = main.CurrentProgrammer.get();
    if (!programmer || !programmer->Device || !main.FuseFrame)
        return bytes;
    const TDevice& device = *programmer->Device;
    const THardwareMask mask = programmer->HardwareMask();
    TBaseFuseForm& frame = *main.FuseFrame;
    auto hex = [](const std::string& bits) {
        static constexpr char digits[] = "0123456789ABCDEF";
        const std::uint8_t value = BitsToByte(bits);
        return std::string{digits[value >> 4], digits[value & 15]};
    };
    // As the frame shows them: a value read is printed, never put to a question.
    if (device.HasCapability(mask, dcReadFuses))
        bytes.emplace_back("Low", hex(frame.PendingLowFuses()));
    if (device.HasCapability(mask, dcHighFuses))
        bytes.emplace_back("High", hex(frame.PendingHighFuses()));
    if (device.HasCapability(mask, dcExtFuses))
        bytes.emplace_back("Ext", hex(frame.PendingExtFuses()));
    return bytes;
}

// After read-fuses' own line (which gives the bits): the same bytes in hex, on a line of
// their own.
void PrintFuseHex(TMain& main, std::FILE* out) {
    std::string line;
    for (const auto& [name, value] : FuseBytes(main))
        line += (line.empty() ? "" : " ") + name + "=" + value;
    if (line.empty())
        return;
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

// save-fuses FILE: the frame's fuse bytes, one hex byte a line ("0xE1"), as avrdude writes a
// fuse in its hex format; - is standard output.
bool RunSaveFuses(TMain& main, const TBatchStep& step) {
    const auto bytes = FuseBytes(main);
    if (bytes.empty()) {
        Refuse(step, DeviceName(main) + " has no readable fuse bytes");
        return false;
    }
    std::string text;
    for (const auto& [name, value] : bytes)
        text += "0x" + value + "\n";
    if (step.File == StandardOutputName) {
        std::fputs(text.c_str(), stdout);
        if (std::fflush(stdout) != 0) {
            Refuse(step, std::string("standard output: ") + std::strerror(errno));
            return false;
        }
        return true;
    }
    try {
        WriteWholeFile(main.Context().Files(), step.File, text);
    } catch (const EWholeFileWrite& e) {
        Refuse(step, "cannot write \"" + step.File + "\": " + e.Reason());
        return false;
    }
    return true;
}

struct TBatchCommands {
    TToolCommands& Tools;
    TAutoProgramCommands& AutoProgram;
};

// Runs one step as the window's command; true when it ended with a success line.
bool RunStep(TMain& main, TBatchCommands commands, TBatchUIService& ui, const TBatchStep& step,
             const std::function<std::size_t()>& lines, bool firstBoard) {
    TToolCommands& tools = commands.Tools;
    if (step.Kind->Word == "self-test")
        return RunSelfTest(main, commands.AutoProgram, step, lines);
    if (step.Kind->Word == "save-fuses")
        return RunSaveFuses(main, step);
    if (step.Kind->Action.empty())
        return RunSerialStep(main, tools, step, lines, firstBoard);
    TAction* action = main.Actions.Find(step.Kind->Action);
    if (!action || !action->OnExecute) {
        Refuse(step, "this command is not available in this build");
        return false;
    }
    action->Update();
    if (!action->Enabled) {
        const bool reload = step.Kind->Word.starts_with("reload-");
        Refuse(step, "the command is not available for " + DeviceName(main) + " on " +
                         main.CurrentHardwareName() +
                         (reload ? " (no file was loaded into that buffer)" : ""));
        return false;
    }
    try {
        ShowValues(main, step);
        ReportNotAsRequested(main, step);
        CheckCalibrationAddress(main, step);
    } catch (const std::exception& e) {
        Refuse(step, e.what());
        return false;
    }
    switch (step.Kind->Argument) {
    case TStepArgument::OpenFile:
        ui.AnswerOpen(step.File);
        break;
    case TStepArgument::SaveFile:
        ui.AnswerSave(step.File == StandardOutputName ? "/dev/stdout" : step.File, step.Format);
        break;
    case TStepArgument::ProjectFile:
        ui.AnswerSave(step.File, 1);
        break;
    case TStepArgument::CalibrationPlace:
        ui.AnswerCalibration(step.CalibrationKind, step.Address);
        break;
    case TStepArgument::ChecksumName:
        ui.AnswerChecksums(step.Algorithm);
        break;
    case TStepArgument::Count:
        ui.AnswerInput(step.CountText);
        break;
    case TStepArgument::AutoProgramSteps: {
        TAutoProgramOptions stored;
        stored.Load(*main.AppSettings);
        if (!step.AutoProgram && !stored.AnyChecked()) {
            Refuse(step, "no steps are stored in Auto Program Options (name them: " +
                             std::string(step.Kind->Word) + "=STEP,...)");
            return false;
        }
        commands.AutoProgram.StepsOverride = step.AutoProgram;
        break;
    }
    default:
        break;
    }
    const std::size_t linesBefore = lines();
    const std::int32_t runsBefore = main.DevicesProgrammed;
    main.UserExecute(*action);
    ui.ClearAnswers();
    // Auto program: the run's own verdict, which also counts a failure line that did not
    // stop the sequence.
    if (step.Kind->Argument == TStepArgument::AutoProgramSteps) {
        commands.AutoProgram.StepsOverride.reset();
        const auto& run = commands.AutoProgram.LastRun();
        return main.DevicesProgrammed != runsBefore && run && run->Ok;
    }
    // A failure line of this step (the state of an earlier one does not count).
    if (lines() != linesBefore && main.StatusFailed())
        return false;
    // Clear Buffer, the test data and the checksums end without a line.
    if (EndsWithoutLine(*step.Kind))
        return lines() == linesBefore;
    // A warning line (a reset that found another chip) is the step's result too.
    if (lines() == linesBefore || !(main.StatusText.starts_with("0|") || main.StatusWarned())) {
        Refuse(step, "the command ended without a result");
        return false;
    }
    if (step.Kind->Word == "read-fuses")
        PrintFuseHex(main, ui.Out());
    return true;
}

} // namespace

namespace {

// Between boards: true when the user pressed Enter, false on q or the end of the input.
bool NextBoard() {
    std::fputs("Connect the next device and press Enter (q to quit)\n", stderr);
    std::fflush(stderr);
    // One line through stdio (the program sets up no iostream objects); the end of the input
    // before any character ends the run.
    std::string answer;
    bool read = false;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        read = true;
        if (c == '\n')
            break;
        answer += static_cast<char>(c);
    }
    if (!read)
        return false;
    return answer != "q" && answer != "Q";
}

void TellSkipped(std::span<const TBatchStep> steps, std::size_t next) {
    if (next >= steps.size())
        return;
    std::string skipped;
    for (std::size_t i = next; i < steps.size(); ++i)
        skipped += " " + steps[i].Text;
    std::fprintf(stderr, "zel-isp-cli: steps skipped:%s\n", skipped.c_str());
}

} // namespace

int RunBatch(session::TSession& session, TBatchUIService& ui, const TBatchView& view,
             std::span<const TBatchStep> steps, const TBatchSerialOptions& serial,
             const TBatchRunOptions& run) {
    TMain& main = session.Main();
    auto lines = [&view]() -> std::size_t { return view.LinesWritten(); };

    int code = 0;
    session.Start();
    TToolCommands& tools = session.Commands().Tools;
    TAutoProgramCommands& autoProgram = session.Window().AutoProgram;
    if (run.Log)
        autoProgram.LogFileOverride = *run.Log;
    TDeviceCommands& device = session.Commands().Commands;
    if (device.WrongDevice == TWrongDevicePolicy::Ask) {
        device.WrongDevice = TWrongDevicePolicy::Refuse;
        device.WrongDeviceNote = " (--force writes anyway)";
    }
    if (!session.Options().Yes)
        device.ReviewNote = "; --yes writes them";
    device.CheckMemoryReads = run.ReadCheck;
    TSerialNumberSettings settings = tools.SerialNumberForm.Settings();
    settings.Mode = serial.Mode.value_or(settings.Mode);
    settings.Size = serial.Size.value_or(settings.Size);
    settings.Location = serial.Location.value_or(settings.Location);
    tools.SerialNumberForm.SetSettings(settings);
    const std::uint32_t boards = run.Repeat.value_or(1);
    std::uint32_t ok = 0, failed = 0;
    if (session.StartUpFailed() && !session.Options().Offline) {
        code = 1;
        TellSkipped(steps, 0);
    } else {
        for (std::uint32_t board = 0; boards == 0 || board < boards; ++board) {
            if (board > 0 && (TBatchView::Interrupted() || !NextBoard()))
                break;
            std::size_t next = 0;
            bool boardOk = true;
            for (; next < steps.size(); ++next) {
                // Ctrl+C during a step that reports no progress: it ran to its end, the
                // next one does not start.
                if (TBatchView::Interrupted()) {
                    main.Dispatch([] { throw EAbortOp(); }, "ResetIt");
                    boardOk = false;
                    break;
                }
                if (!RunStep(main, {tools, autoProgram}, ui, steps[next], lines, board == 0)) {
                    boardOk = false;
                    ++next;
                    break;
                }
            }
            if (!boardOk)
                TellSkipped(steps, next);
            ++(boardOk ? ok : failed);
            if (!boardOk)
                code = 1;
        }
    }
    const std::size_t beforeClose = lines();
    session.Close();
    // Settings that could not be stored are a failure of the run too.
    if (lines() != beforeClose && main.StatusFailed())
        code = 1;
    if (run.Repeat) {
        std::fflush(stderr);
        std::printf("%u devices: %u ok, %u failed\n", ok + failed, ok, failed);
        std::fflush(stdout);
    }
    return code;
}

} // namespace zel::cli
