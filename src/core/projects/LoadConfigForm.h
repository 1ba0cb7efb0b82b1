#pragma once
// "Load Configuration" / "Save Configuration": the stored-configuration chooser. It lists the
// sub-keys of registry roots, one stored project each (old editions kept projects as registry
// keys), keeping each entry's full key path beside it. The import of old projects uses it in
// load mode; "Import from a registry export file..." first reads a .reg file made on the old
// installation into the registry, then lists again.

#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class IRegistry;

// The roots of the old editions' stored projects, in the order they are listed.
std::span<const std::string_view> OldProjectRoots();

struct TEditLine : TControl {
    std::string Text;
    bool ReadOnly = false;
};

enum class TConfigurationMode { Load = 0, Save = 1 };

class TLoadConfigForm : public TFormModel {
public:
    // registry: where the stored projects are (the settings store's registry).
    TLoadConfigForm(IUIService& ui, IRegistry& registry);

    TListBox lbselect; // the project names
    TEditLine Edit;    // under the list
    TButton DeleteButton, CancelButton, OKButton, ImportButton;

    // Reads a registry export file into the registry; false when it cannot be read. None
    // keeps the import button disabled.
    std::function<bool(const std::string& path)> ImportRegistryExport;

    // Shows the chooser over roots; true with the chosen key path (load mode) or the edit
    // line's text (save mode) in value, false on Cancel.
    bool ChooseConfiguration(std::span<const std::string_view> roots, TConfigurationMode mode,
                             std::string& value);

    // The full key path of each list entry.
    const std::vector<std::string>& Paths() const { return paths_; }
    TConfigurationMode Mode() const { return mode_; }

    // Handlers of user input.
    void lbselectClick(int index);
    void lbselectDblClick();
    void EditChange(std::string text);
    void DeleteButtonClick();
    void OKButtonClick();
    void CancelButtonClick();
    void ImportButtonClick();
    // Told after every change the form makes itself (the view copies the state again).
    std::function<void()> OnChange;

private:
    void Fill();
    void UpdateButtons();
    void Changed();
    IRegistry& registry() const;

    IUIService& ui_;
    IRegistry* registry_;
    std::vector<std::string> roots_;
    std::vector<std::string> paths_;
    TConfigurationMode mode_ = TConfigurationMode::Load;
};

} // namespace zel
