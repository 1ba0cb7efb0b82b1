#include "projects/LoadConfigForm.h"

#include "projects/ProjectFile.h"
#include "settings/Registry.h"

#include <array>

namespace zel {

namespace {

constexpr std::array<std::string_view, 5> Roots = {
    "Software\\quindo\\MELDRA\\PROJECTS\\",   "Software\\quindo\\QUORIX\\PROJECTS\\",
    "Software\\Zorva\\QUORIX34B\\PROJECTS\\", "Software\\Zorva\\MELDRA\\PROJECTS\\",
    "Software\\Zorva\\QUORIX\\PROJECTS\\",
};

} // namespace

std::span<const std::string_view> OldProjectRoots() {
    return Roots;
}

TLoadConfigForm::TLoadConfigForm(IUIService& ui, IRegistry& registry)
    : ui_(ui), registry_(&registry) {
    DeleteButton.Caption = "Delete";
    CancelButton.Caption = "Cancel";
    CancelButton.Cancel = true;
    OKButton.Caption = "OK";
    OKButton.Default = true;
    ImportButton.Caption = "Import from a registry export file...";
    DeleteButton.OnClick = [this] { DeleteButtonClick(); };
    CancelButton.OnClick = [this] { CancelButtonClick(); };
    OKButton.OnClick = [this] { OKButtonClick(); };
    ImportButton.OnClick = [this] { ImportButtonClick(); };
}

bool TLoadConfigForm::ChooseConfiguration(std::span<const std::string_view> roots,
                                          TConfigurationMode mode, std::string& value) {
    mode_ = mode;
    roots_.assign(roots.begin(), roots.end());
    Caption = mode == TConfigurationMode::Load ? "Load Configuration" : "Save Configuration";
    Edit.ReadOnly = mode == TConfigurationMode::Load;
    Edit.Text = mode == TConfigurationMode::Save ? value : std::string{};
    Fill();
    ModalResult = TModalResult::mrNone;
    if (ui_.ShowModal(*this) != TModalResult::mrOk)
        return false;
    if (mode == TConfigurationMode::Load) {
        if (lbselect.ItemIndex < 0 || lbselect.ItemIndex >= static_cast<int>(paths_.size()))
            return false;
        value = paths_[static_cast<std::size_t>(lbselect.ItemIndex)];
    } else {
        if (Edit.Text.empty())
            return false;
        value = Edit.Text;
    }
    return true;
}

IRegistry& TLoadConfigForm::registry() const {
    return *registry_;
}

void TLoadConfigForm::Fill() {
    lbselect.Items.clear();
    paths_.clear();
    lbselect.ItemIndex = -1;
    for (const std::string& root : roots_) {
        // A root that does not exist gives no names.
        for (std::string& name : registry().GetKeyNames(root)) {
            paths_.push_back(root + name);
            lbselect.Items.push_back(std::move(name));
        }
    }
    UpdateButtons();
}

void TLoadConfigForm::UpdateButtons() {
    const bool selected =
        lbselect.ItemIndex >= 0 && lbselect.ItemIndex < static_cast<int>(lbselect.Items.size());
    OKButton.Enabled = mode_ == TConfigurationMode::Load ? selected : !Edit.Text.empty();
    DeleteButton.Enabled = selected;
    ImportButton.Enabled = static_cast<bool>(ImportRegistryExport);
}

void TLoadConfigForm::Changed() {
    UpdateButtons();
    if (OnChange)
        OnChange();
}

void TLoadConfigForm::lbselectClick(int index) {
    lbselect.ItemIndex = index >= 0 && index < static_cast<int>(lbselect.Items.size()) ? index : -1;
    if (lbselect.ItemIndex >= 0)
        Edit.Text = lbselect.Items[static_cast<std::size_t>(lbselect.ItemIndex)];
    Changed();
}

void TLoadConfigForm::lbselectDblClick() {
    if (lbselect.ItemIndex < 0 ||
        lbselect.Items[static_cast<std::size_t>(lbselect.ItemIndex)].empty())
        return;
    OKButtonClick();
}

void TLoadConfigForm::EditChange(std::string text) {
    if (Edit.ReadOnly)
        return;
    Edit.Text = std::move(text);
    Changed();
}

void TLoadConfigForm::DeleteButtonClick() {
    const int index = lbselect.ItemIndex;
    if (index < 0 || index >= static_cast<int>(paths_.size()))
        return;
    registry().DeleteKey(paths_[static_cast<std::size_t>(index)]);
    registry().Flush();
    paths_.erase(paths_.begin() + index);
    lbselect.Items.erase(lbselect.Items.begin() + index);
    lbselect.ItemIndex = -1;
    Changed();
}

void TLoadConfigForm::OKButtonClick() {
    UpdateButtons();
    if (!OKButton.Enabled)
        return;
    ModalResult = TModalResult::mrOk;
    Changed();
}

void TLoadConfigForm::CancelButtonClick() {
    ModalResult = TModalResult::mrCancel;
    Changed();
}

void TLoadConfigForm::ImportButtonClick() {
    if (!ImportRegistryExport)
        return;
    TFileDialogRequest request;
    request.Title = "Import from a registry export file";
    request.Filter = "Registry export (*.reg)|*.reg|All files (*)|*";
    request.DefaultExt = "reg";
    const auto chosen = ui_.OpenFileDialog(request);
    if (!chosen)
        return;
    if (!ImportRegistryExport(chosen->FileName))
        ui_.MessageDlg("Could not read the registry export file " + chosen->FileName,
                       TMsgDlgType::mtError, mbOK);
    Fill();
    Changed();
}

} // namespace zel
