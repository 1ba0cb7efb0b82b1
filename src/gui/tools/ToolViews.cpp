#include "gui/tools/ToolViews.h"

#include "gui/app/QtUIService.h"
#include "tools/CalibrationForm.h"
#include "tools/ChecksumForm.h"
#include "tools/InputBoxForm.h"
#include "ui/UIService.h"

class QWidget;

namespace zel::gui {

TModalResult RunCalibrationView(TFormModel& form, QWidget* parent);
TModalResult RunChecksumView(TFormModel& form, QWidget* parent);
TModalResult RunInputBoxView(TFormModel& form, QWidget* parent);

void RegisterToolViews(QtUIService& ui) {
    ui.RegisterFormView<TCalibrationForm>(RunCalibrationView);
    ui.RegisterFormView<TChecksumForm>(RunChecksumView);
    ui.RegisterFormView<TInputBoxForm>(RunInputBoxView);
}

} // namespace zel::gui
