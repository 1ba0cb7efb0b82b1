#include "session/BufferCommands.h"

#include "app/MainForm.h"
#include "buffers/FileCommands.h"
#include "devices/DeviceObj.h"

#include <array>

namespace zel::session {

namespace {

// The actions served here; a mark in their Category says the command is ours.
constexpr std::string_view OwnCategory = "session-buffers";
constexpr std::array<std::string_view, 8> ActionNames{"LoadFlash",    "LoadEEPROM", "ReloadFlash",
                                                      "ReloadEEPROM", "SaveFlash",  "SaveEEPROM",
                                                      "ClearFlash",   "ClearEEPROM"};

THexList& Buffer(TMain& main, TMemoryKind memory) {
    return memory == TMemoryKind::Flash ? main.CurrentProject->FlashBuffer
                                        : main.CurrentProject->EEPROMBuffer;
}

bool HasMemory(const TMain& main, TMemoryKind memory) {
    const TDevice* device = main.CurrentProject ? main.CurrentProject->Device() : nullptr;
    if (!device)
        return false;
    return memory == TMemoryKind::Flash ? device->FlashSize > 0 : device->EepromSize > 0;
}

// Closes the command with its line; a file that was read or written goes in the caption and
// the Flash page comes to the front.
void Finish(TMain& main, TMemoryKind memory, const TFileCommandResult& result,
            const std::string& path) {
    if (result.Ok)
        main.EndOp(result.Message);
    else
        main.FailOp(result.Message);
    if (result.ShowFile) {
        main.SetTitleFile(std::string(CaptionPrefix(memory)) + path);
        if (memory == TMemoryKind::Flash)
            main.ShowPage("FlashTab");
    }
    main.View().ViewersChanged();
}

void Load(TMain& main, TMemoryKind memory) {
    if (memory == TMemoryKind::Flash)
        main.ShowPage("FlashTab");
    const auto answer = main.UI().OpenFileDialog(LoadDialogRequest(memory));
    if (!answer)
        return;
    Finish(main, memory, LoadMemoryFile(memory, answer->FileName, Buffer(main, memory)),
           answer->FileName);
}

void Reload(TMain& main, TMemoryKind memory) {
    main.StartOp(ReloadStartMessage(memory));
    THexList& buffer = Buffer(main, memory);
    const std::string path = buffer.FileName;
    Finish(main, memory, ReloadMemoryFile(memory, buffer), path);
}

void Save(TMain& main, TMemoryKind memory) {
    main.StartOp(SaveStartMessage(memory));
    const auto answer = main.UI().SaveFileDialog(SaveDialogRequest());
    if (!answer) {
        main.FailOp(SaveCancelledMessage(memory));
        return;
    }
    THexList& buffer = Buffer(main, memory);
    const FileTypeCode code = answer->FilterIndex;
    Finish(main, memory,
           code == ftBinary ? SaveMemoryBinaryFile(memory, answer->FileName, buffer)
                            : SaveMemoryFile(memory, answer->FileName, buffer, code),
           answer->FileName);
}

void Wire(TMain& main, std::string_view name, std::function<void()> execute,
          std::function<void(TAction&)> update) {
    TAction& action = main.ActionList1[name];
    if (action.OnExecute)
        return;
    action.OnExecute = std::move(execute);
    action.OnUpdate = std::move(update);
    action.Category = OwnCategory;
}

} // namespace

void AttachBufferCommands(TMain& main) {
    using enum TMemoryKind;
    TMain* m = &main;
    auto canRun = [m](TMemoryKind memory) {
        return [m, memory](TAction& a) { a.Enabled = HasMemory(*m, memory) && m->CanRunCommand(); };
    };
    auto canReload = [m](TMemoryKind memory) {
        return [m, memory](TAction& a) {
            a.Enabled =
                HasMemory(*m, memory) && m->CanRunCommand() && !Buffer(*m, memory).FileName.empty();
        };
    };
    Wire(
        main, "LoadFlash", [m] { Load(*m, Flash); }, canRun(Flash));
    Wire(
        main, "LoadEEPROM", [m] { Load(*m, EEPROM); }, canRun(EEPROM));
    Wire(
        main, "ReloadFlash", [m] { Reload(*m, Flash); }, canReload(Flash));
    Wire(
        main, "ReloadEEPROM", [m] { Reload(*m, EEPROM); }, canReload(EEPROM));
    Wire(
        main, "SaveFlash", [m] { Save(*m, Flash); }, canRun(Flash));
    Wire(
        main, "SaveEEPROM", [m] { Save(*m, EEPROM); }, canRun(EEPROM));
    // Clear Buffer logs no line: the buffer is filled with FFh and the viewer repaints.
    Wire(
        main, "ClearFlash",
        [m] {
            Buffer(*m, Flash).Clear();
            m->View().ViewersChanged();
        },
        canRun(Flash));
    Wire(
        main, "ClearEEPROM",
        [m] {
            Buffer(*m, EEPROM).Clear();
            m->View().ViewersChanged();
        },
        canRun(EEPROM));
    main.UpdateActions();
}

void DetachBufferCommands(TMain& main) {
    for (std::string_view name : ActionNames) {
        TAction& action = main.ActionList1[name];
        if (action.Category != OwnCategory)
            continue;
        action.OnExecute = nullptr;
        action.OnUpdate = nullptr;
        action.Category.clear();
    }
}

} // namespace zel::session
