#pragma once
// The hex viewer widget: paints what its THexWindow model describes, forwards keys, clicks,
// pointer moves and scroll-bar movements to it, and shows the pop-up menu its owner supplies.
// The main window's viewers show the models TMain owns; a viewer made without one has its own.

#include "controls/HexWindow.h"
#include "gui/controls/HexGlyphs.h"
#include "gui/controls/HexLineCopies.h"

#include <QColor>
#include <QList>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QAction;
class QPainter;
class QMenu;

namespace zel::gui {

struct HexColours {
    QColor Back = Qt::white;
    QColor Label = QColor(0, 128, 0);
    QColor Data = Qt::black;
    QColor Ascii = Qt::black;
    QColor Error = QColor(255, 0, 0);
    QColor Pass = QColor(0, 128, 0);
};

// The main window's two viewers: button-face background, black data, red failed, green
// verified, and navy (Flash) or green (EEPROM) addresses.
HexColours FlashViewerColours();
HexColours EEPROMViewerColours();

// One entry of the viewer's pop-up menu. An entry without Execute stays disabled; Enabled is
// the update rule, asked each time the menu opens. An empty Caption makes a separator.
struct HexPopupEntry {
    QString Caption;
    std::function<void()> Execute;
    std::function<bool()> Enabled;
};

class HexWindowView : public QWidget {
    Q_OBJECT
public:
    explicit HexWindowView(QWidget* parent = nullptr);
    // Shows a model owned elsewhere, which must outlive the widget.
    explicit HexWindowView(THexWindow& model, QWidget* parent = nullptr);
    ~HexWindowView() override;

    THexWindow& Model() { return model_; }
    const THexWindow& Model() const { return model_; }

    // Attaches a buffer (not owned; nullptr detaches) and resets the view to the top.
    void SetBuffer(THexList* buffer);
    // Attaches the buffer when it is another one than shown, else only repaints: for an owner
    // that reports "buffers changed" without saying whether they were replaced.
    void ShowBuffer(THexList* buffer);
    THexList* Buffer() const { return model_.Data(); }
    void ResetView();
    void ClearBuffer();
    // Redraws the whole control, e.g. after an operation changed the buffer.
    void Repaint();
    // Asks for a paint of the lines whose picture differs from the one shown (or already asked
    // for): the buffer or the view may have changed, and repainting an unchanged line is waste.
    void Refresh();

    void SetColours(const HexColours& colours);
    const HexColours& Colours() const { return colours_; }

    // Entries the viewer turns into actions of its own.
    void SetPopupEntries(std::vector<HexPopupEntry> entries);
    // A menu kept by the owner, asked for at each right click (so a menu the owner builds
    // again is always the one shown); it takes the place of the entries above.
    void SetPopupMenu(std::function<QMenu*()> menu);
    QMenu* PopupMenu() const { return popup_.get(); }

    // Text shown as the tool-tip: the model's hint with the byte as its sign.
    QString HintString() const;

    // The lines of the last paint copied from another line of it that shows the same.
    int LinesCopied() const { return linesCopied_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    HexWindowView(std::unique_ptr<THexWindow> own, QWidget* parent);
    void UpdateMetrics();
    void SyncScrollBar();
    void ScrollBarAction(int action);
    QColor RoleColour(THexColour role) const;
    void UpdatePopupEntries();
    // Gathers a text's glyphs into the line's runs; false for a text the glyph set cannot
    // place, which is then drawn on its own.
    bool Gather(const THexText& text, const QColor& colour);
    // Draws texts of one line in order and returns where they may have left ink: their
    // glyphs and filled cells.
    QRectF Draw(QPainter& p, const HexLineRest& texts, HexLineCopies& copies);
    // Draws the glyphs gathered and returns where they may have left ink.
    QRectF Flush(QPainter& p, const HexLineCopies& copies);
    // The lines that differ between two pictures, with the room their glyphs may reach.
    QRegion ChangedArea(const THexPicture& before, const THexPicture& now) const;

    std::unique_ptr<THexWindow> own_; // the model of a viewer made without one
    THexWindow& model_;
    HexColours colours_;
    QScrollBar scrollBar_{Qt::Vertical, this};
    std::unique_ptr<QMenu> popup_;
    std::function<QMenu*()> ownerMenu_;
    std::vector<HexPopupEntry> entries_;
    QList<QAction*> entryActions_; // the actions made for entries_, owned by popup_
    // The glyphs and metrics of the viewer's font, shared with the other viewers of the same
    // font, so a repaint lays out no text; taken again when the font changes.
    std::shared_ptr<HexGlyphs> glyphs_;
    HexGlyphRuns runs_;
    std::optional<THexPicture> shown_; // painted, or asked for
    int linesCopied_ = 0;
};

} // namespace zel::gui
