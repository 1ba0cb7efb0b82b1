#include "gui/tools/ToolViews.h"

#include "gui/app/QtUIService.h"
#include "tools/AutoProgramForm.h"
#include "tools/CalibrationForm.h"
#include "tools/ChecksumForm.h"
#include "tools/InputBoxForm.h"
#include "ui/UIService.h"

class QWidget;

namespace zel::gui {

TModalResult RunAutoProgramView(TAutoProgramForm& model, QWidget* parent, const TUserEntry& entry);
TModalResult RunCalibrationView(TCalibrationForm& model, QWidget* parent, const TUserEntry& entry);
TModalResult RunChecksumView(TChecksumForm& model, QWidget* parent, const TUserEntry& entry);
TModalResult RunInputBoxView(TInputBoxForm& model, QWidget* parent, const TUserEntry& entry);

void RegisterToolViews(QtUIService& ui) {
    ui.RegisterFormView<TAutoProgramForm>(RunAutoProgramView);
    ui.RegisterFormView<TCalibrationForm>(RunCalibrationView);
    ui.RegisterFormView<TChecksumForm>(RunChecksumView);
    ui.RegisterFormView<TInputBoxForm>(RunInputBoxView);
}

} // namespace zel::gui
