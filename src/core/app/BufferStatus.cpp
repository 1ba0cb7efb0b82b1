// The buffers as the user sees and edits them: the status bar's used size and CRC-32 of the
// memory page on screen, the caption's mark for edits no file has, the question before they
// are lost, and the viewers' character column.
#include "app/MainForm.h"

#include "base/TextCase.h"
#include "tools/Checksums.h"

#include <cstdio>

namespace zel {

namespace {

// Section and ident of the character column's setting (environment store).
constexpr std::string_view ViewerSection = "VIEWER";
constexpr std::string_view CharacterSetIdent = "CHARACTERS";
constexpr std::string_view AsciiValue = "ASCII";
constexpr std::string_view OemValue = "CP437";

std::string Summary(std::string_view memory, const THexList* buffer) {
    if (!buffer)
        return std::string(memory) + ": none on this device";
    const std::uint32_t used = buffer->UsedLength();
    const std::uint32_t crc = Checksum(TChecksumAlgorithm::Crc32, buffer->Values().first(used));
    char text[96];
    std::snprintf(text, sizeof text, "%.*s: %u %s used, CRC-32 %08X",
                  static_cast<int>(memory.size()), memory.data(), static_cast<unsigned>(used),
                  used == 1 ? "byte" : "bytes", static_cast<unsigned>(crc));
    return text;
}

} // namespace

void TMain::BuildViewerActions() {
    auto charSet = [this](const char* name, THexCharSet set) {
        TAction& action = Actions[name];
        action.OnExecute = [this, set] { SetCharacterSet(set, true); };
        action.OnUpdate = [this, set](TAction& self) {
            self.Enabled = true;
            self.Checked = CharacterSet() == set;
        };
    };
    charSet(actions::ViewCharsAscii, THexCharSet::Ascii);
    charSet(actions::ViewCharsOem, THexCharSet::Oem);
    for (THexWindow* viewer : {&FlashViewer, &EEPROMViewer})
        viewer->OnEdit = [this] { UpdateBufferState(); };
}

bool TMain::BuffersModified() const {
    return CurrentProject &&
           (CurrentProject->FlashBuffer.Modified || CurrentProject->EEPROMBuffer.Modified);
}

void TMain::UpdateBufferState() {
    const bool modified = BuffersModified();
    if (modified != captionModified_)
        SetTitleFile(TitleFile);
    if (!View().ShowsBufferSummary())
        return;

    // The memory page on screen decides; another page keeps the memory last shown.
    if (const TTabSheet* page = Tabs.ActivePage()) {
        if (page->Name == "FlashTab")
            summaryEEPROM_ = false;
        else if (page->Name == "EEPROMTab")
            summaryEEPROM_ = true;
    }
    std::string text;
    if (CurrentProject) {
        const TDevice* device = CurrentProject->Device();
        const THexList* buffer = nullptr;
        if (summaryEEPROM_)
            buffer = device && device->EepromSize > 0 ? &CurrentProject->EEPROMBuffer : nullptr;
        else
            buffer = device && device->FlashSize > 0 ? &CurrentProject->FlashBuffer : nullptr;
        // Asked after every command: the CRC of a large buffer is not worked out again for
        // values it has already summed. The stamp kept is one taken between operations, so a
        // span an operation took since counts as a change until that operation has ended.
        if (buffer && buffer == summaryBuffer_ && buffer->ValuesStamp() == summaryStamp_)
            return;
        text = Summary(summaryEEPROM_ ? "EEPROM" : "Flash", buffer);
        if (!Busy) {
            summaryBuffer_ = buffer;
            summaryStamp_ = buffer ? buffer->ValuesStamp() : 0;
        }
    } else {
        summaryBuffer_ = nullptr;
    }
    if (text != BufferSummary.Caption) {
        BufferSummary.Caption = std::move(text);
        View().BufferSummaryChanged();
    }
}

bool TMain::ConfirmDiscardEdits(bool flash, bool eeprom, std::string_view question) {
    if (!CurrentProject)
        return true;
    flash = flash && CurrentProject->FlashBuffer.Modified;
    eeprom = eeprom && CurrentProject->EEPROMBuffer.Modified;
    if (!flash && !eeprom)
        return true;
    const std::string which = flash && eeprom ? "The Flash and EEPROM buffers hold"
                              : flash         ? "The Flash buffer holds"
                                              : "The EEPROM buffer holds";
    const std::string text = which + " changes made in the viewer that no file has.\n" +
                             std::string(question) + " and lose them?";
    // Only a plain Yes goes on: a box closed any other way keeps the edits.
    return ui_.MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo, "Unsaved Changes") ==
           TModalResult::mrYes;
}

void TMain::SetCharacterSet(THexCharSet charSet, bool store) {
    FlashViewer.SetCharSet(charSet);
    EEPROMViewer.SetCharSet(charSet);
    if (store)
        AppSettings->PutSetting(ViewerSection, CharacterSetIdent, EnvironmentStore,
                                charSet == THexCharSet::Ascii ? AsciiValue : OemValue);
    View().ViewersChanged();
}

void TMain::LoadViewerSettings() {
    const std::string value =
        AppSettings->GetSetting(ViewerSection, CharacterSetIdent, OemValue).AsString();
    SetCharacterSet(SameText(value, AsciiValue) ? THexCharSet::Ascii : THexCharSet::Oem, false);
}

} // namespace zel
