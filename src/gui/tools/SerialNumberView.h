#pragma once
// "Serial Number Generation": a tool window beside the main window that shows the
// serial-number form and follows its Visible flag.

#include "gui/app/UserEntry.h"
#include <QWidget>

#include <memory>

namespace zel {
class TSerialNumberForm;
}

namespace zel::gui {

class SerialNumberView : public QWidget {
    Q_OBJECT
public:
    // The model must outlive the view; the view takes over its OnChange.
    // User input goes through `entry` (the window model's dispatch).
    SerialNumberView(TSerialNumberForm& model, TUserEntry entry, QWidget* parent);
    ~SerialNumberView() override;

    // Copies the whole state into the widgets and shows or hides the window.
    void Sync();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    struct Widgets;
    void Build();        // the controls and their layout, synced with the form
    void SyncControls(); // the form's state into the controls
    TSerialNumberForm& model_;
    TUserEntry entry_;
    std::unique_ptr<Widgets> w_; // pointers into this widget's tree; made when first shown
};

} // namespace zel::gui
