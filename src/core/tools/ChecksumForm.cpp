#include "tools/ChecksumForm.h"

#include "buffers/HexList.h"

namespace zel {

TChecksumForm::TChecksumForm(IUIService& ui) : ui_(ui) {
    Caption = "Checksum:";
    FlashField.Label.Caption = "Flash Buffer:";
    UsedFlashField.Label.Caption = "Used Flash:";
    EEPROMField.Label.Caption = "EEPROM Buffer:";
    UsedEEPROMField.Label.Caption = "Used EEPROM:";
    for (const TChecksumKind& kind : ChecksumKinds())
        Algorithms.Items.emplace_back(kind.Name);
    Algorithms.ItemIndex = 0;
    Algorithms.OnChange = [this] { AlgorithmsChange(); };
    CloseButton.Caption = "Close";
    CloseButton.Default = true;
    CloseButton.Cancel = true;
    CloseButton.OnClick = [this] { CloseButtonClick(); };
}

void TChecksumForm::ShowChecksums(const THexList& flash, const THexList* eeprom) {
    flash_ = &flash;
    eeprom_ = eeprom;
    for (TChecksumField* field : {&EEPROMField, &UsedEEPROMField}) {
        field->Text.clear();
        field->Enabled = eeprom != nullptr;
        field->Label.Enabled = eeprom != nullptr;
    }
    ModalResult = TModalResult::mrNone;
    ComputeChecksums(Algorithms.Text());
    // Forgotten however the dialog ends.
    struct TForget {
        TChecksumForm& Form;
        ~TForget() { Form.flash_ = Form.eeprom_ = nullptr; }
    } forget{*this};
    ui_.ShowModal(*this);
}

void TChecksumForm::ComputeChecksums(std::string_view algorithmName) {
    const std::optional<TChecksumAlgorithm> algorithm = FindChecksum(algorithmName);
    if (!algorithm || !flash_)
        return;
    Cursor = TCursor::crHourGlass;
    auto fill = [&](const THexList& buffer, TChecksumField& whole, TChecksumField& used) {
        const auto values = buffer.Values();
        whole.Text = ChecksumText(*algorithm, values);
        used.Text = ChecksumText(*algorithm, values.first(buffer.UsedLength()));
    };
    fill(*flash_, FlashField, UsedFlashField);
    if (eeprom_)
        fill(*eeprom_, EEPROMField, UsedEEPROMField);
    Cursor = TCursor::crDefault;
}

void TChecksumForm::AlgorithmsChange() {
    ComputeChecksums(Algorithms.Text());
}

void TChecksumForm::CloseButtonClick() {
    ModalResult = TModalResult::mrOk;
}

} // namespace zel
