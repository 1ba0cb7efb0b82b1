#include "gui/app/MainWindow.h"

#include "app/MainForm.h"
#include "app/WindowPlacement.h"
#include "gui/app/ApplicationStyle.h"
#include "gui/app/Icons.h"
#include "gui/app/ShortCutKeys.h"
#include "gui/app/StatusPanelView.h"
#include "gui/controls/ContentsComboBox.h"
#include "gui/controls/ElidedText.h"
#include "gui/controls/HexWindowView.h"
#include "gui/controls/TextLabel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// shown: the items the combo box was given last, so an unchanged list (130 devices) is not
// converted and compared again on every sync.
void SyncCombo(QComboBox* combo, const TComboBox& state, std::vector<std::string>& shown) {
    const QSignalBlocker block(combo);
    if (state.Items != shown || combo->count() != static_cast<int>(shown.size())) {
        QStringList items;
        for (const auto& item : state.Items)
            items << Q(item);
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        if (items != current) {
            combo->clear();
            combo->addItems(items);
        }
        shown = state.Items;
    }
    combo->setCurrentIndex(state.ItemIndex < combo->count() ? state.ItemIndex : -1);
    combo->setEnabled(state.Enabled);
    combo->setVisible(state.Visible);
}

// A status bar text that gives up its room before the others do: cut with an ellipsis when the
// bar is short, whole in its tool-tip.
class ElidingLabel : public TextLabel {
public:
    using TextLabel::TextLabel;
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + 2 * margin(),
                TextLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         ElidedText(Qt::ElideRight, room.width()));
    }
};

// Holds a memory viewer: it fills the page's height, and the page scrolls sideways when it is
// narrower than the viewer's columns.
class ViewerScroller : public QScrollArea {
public:
    explicit ViewerScroller(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFocusPolicy(Qt::NoFocus); // Tab goes to the viewer itself
    }
    // The viewer as wide as its columns (or the page), as high as the page.
    void Fit() {
        if (QWidget* viewer = widget())
            viewer->resize(std::max(viewer->sizeHint().width(), viewport()->width()),
                           viewport()->height());
    }

protected:
    bool viewportEvent(QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)
            Fit();
        return QScrollArea::viewportEvent(e);
    }
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
};

QWidget* MakePage(QWidget* parent, const char* name) {
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

} // namespace

MainWindow::MainWindow(TMain& main, QWidget* parent) : QMainWindow(parent), main_(main) {
    setObjectName("Main");
    BuildCommandBar();
    BuildToolBar();
    BuildPages();
    BuildStatusBar();
    BuildMenus();
    BuildShortcuts();
    BuildHotKeys();

    blinkTimer_.setInterval(TMain::BlinkTimerInterval);
    connect(&blinkTimer_, &QTimer::timeout, this,
            [this] { main_.Dispatch([this] { main_.BlinkTimerTimer(); }, "BlinkTimer"); });

    // Usable on a small screen, or at a large scale factor: the pages scroll. The size and
    // place are settled when the window is first shown, with its viewers in.
    setMinimumSize(360, 280);
    resize(619, 522);

    main_.SetView(this);
    main_.UpdateActions();
    SyncAll();
}

MainWindow::~MainWindow() {
    main_.SetView(nullptr);
    if (waitCursor_)
        QApplication::restoreOverrideCursor();
}

// ---- building

void MainWindow::BuildCommandBar() {
    commandBar_ = addToolBar("Commands");
    commandBar_->setObjectName("CommandBar");
    commandBar_->setMovable(false);
    commandBar_->setFloatable(false);
    commandBar_->toggleViewAction()->setVisible(false);
    commandBar_->setIconSize(QSize(24, 24));
    for (const TToolButton& button : main_.ToolBar) {
        TAction* action = button.Action;
        auto* shown = new QAction(ToolBarIcon(button.Icon), QString(), commandBar_);
        shown->setObjectName("Tool" + Q(action->Name));
        connect(shown, &QAction::triggered, this, [this, action] { main_.UserExecute(*action); });
        commandButtons_.push_back({shown, {}, {}, {}});
        // Its texts first: the bar's button is then made with them, not made again for each.
        SyncCommandButton(commandButtons_.size() - 1);
        commandBar_->addAction(shown);
    }
    // The selectors' bar on a row of its own, so neither is cut on a narrow window.
    addToolBarBreak();
}

void MainWindow::SyncCommandBar() {
    for (std::size_t i = 0; i < commandButtons_.size() && i < main_.ToolBar.size(); ++i)
        SyncCommandButton(i);
}

void MainWindow::SyncCommandButton(std::size_t index) {
    const TToolButton& button = main_.ToolBar[index];
    CommandButton& shown = commandButtons_[index];
    // The texts are made again only when what they are made from changed.
    if (!shown.Shown || shown.Text != button.Text || shown.ShortCut != button.Action->ShortCut ||
        shown.Hint != button.Action->Hint) {
        shown.Action->setText(Q(button.Text));
        QString tip = Q(button.Text);
        if (!button.Action->ShortCut.empty())
            tip += " (" + ShortCutKeys(button.Action->ShortCut).toString(QKeySequence::NativeText) +
                   ")";
        shown.Action->setToolTip(tip);
        shown.Action->setStatusTip(Q(button.Action->Hint));
        shown.Text = button.Text;
        shown.ShortCut = button.Action->ShortCut;
        shown.Hint = button.Action->Hint;
        shown.Shown = true;
    }
    shown.Action->setEnabled(button.Action->Enabled);
}

void MainWindow::BuildToolBar() {
    toolBar_ = addToolBar("ToolBar");
    toolBar_->setObjectName("ToolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    hardwareLabel_ = new TextLabel(toolBar_);
    hardwareLabel_->setObjectName("HardwareLabel");
    auto* hardware = new ContentsComboBox(toolBar_);
    hardware->setObjectName("HardwareSelector");
    hardware->setMinimumWidth(150);
    hardware->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    hardwareSelector_ = hardware;
    deviceLabel_ = new TextLabel(toolBar_);
    deviceLabel_->setObjectName("DeviceLabel");
    deviceSelector_ = new QComboBox(toolBar_);
    UseListPopup(deviceSelector_);
    deviceSelector_->setObjectName("DeviceSelector");
    deviceSelector_->setMinimumWidth(120);
    deviceSelector_->setMaxVisibleItems(20);
    setupButton_ = new QPushButton(toolBar_);
    setupButton_->setObjectName("ResetButton");
    resetButton_ = new QPushButton(toolBar_);
    resetButton_->setObjectName("Reset");

    auto gap = [this](int width) {
        auto* spacer = new QWidget(toolBar_);
        spacer->setFixedWidth(width);
        toolBar_->addWidget(spacer);
    };
    gap(4);
    toolBar_->addWidget(hardwareLabel_);
    gap(4);
    toolBar_->addWidget(hardwareSelector_);
    gap(8);
    toolBar_->addWidget(deviceLabel_);
    gap(4);
    toolBar_->addWidget(deviceSelector_);
    gap(8);
    toolBar_->addWidget(setupButton_);
    gap(4);
    toolBar_->addWidget(resetButton_);

    // User-only signals: the models' change handlers run on user input alone.
    connect(hardwareSelector_, &QComboBox::activated, this,
            [this](int i) { main_.UserSelect(main_.HardwareSelector, i); });
    connect(deviceSelector_, &QComboBox::activated, this,
            [this](int i) { main_.UserSelect(main_.DeviceSelector, i); });
    connect(setupButton_, &QPushButton::clicked, this,
            [this] { main_.UserClick(main_.ResetButton); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { main_.UserClick(main_.Reset); });
}

void MainWindow::BuildPages() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);

    pages_ = new QTabWidget(central);
    pages_->setObjectName("Tabs");
    pages_->setDocumentMode(true); // flat tabs

    flashPage_ = MakePage(pages_, "FlashTab");
    eepromPage_ = MakePage(pages_, "EEPROMTab");
    fusePage_ = new QWidget(pages_);
    fusePage_->setObjectName("FuseSheet");
    auto* holder = new QWidget(fusePage_);
    holder->setObjectName("FusesHolder");
    auto* fuseLayout = new QVBoxLayout(fusePage_);
    fuseLayout->setContentsMargins(0, 0, 0, 0);
    fuseLayout->addWidget(holder);
    fusesHolder_ = new QStackedLayout(holder);
    fusesCaption_ = new TextLabel(holder);
    fusesCaption_->setObjectName("FusesHolderCaption");
    fusesCaption_->setAlignment(Qt::AlignCenter);
    fusesCaption_->setTextFormat(Qt::PlainText);
    fusesHolder_->addWidget(fusesCaption_);

    auto* statusPage = MakePage(pages_, "StatusSheet");
    statusList_ = new QListWidget(statusPage);
    statusList_->setObjectName("StatusLog");
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    courier.setFamilies(
        {"Courier New", QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    statusList_->setFont(courier);
    statusList_->setContextMenuPolicy(Qt::CustomContextMenu);
    statusPage->layout()->addWidget(statusList_);

    for (QWidget* page : {flashPage_, eepromPage_, fusePage_, statusPage})
        pages_->addTab(page, QString());
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        main_.UserChoosePage(index);
        TabsChanged(); // a refused change goes back to the model's page
    });

    for (QWidget* page : {flashPage_, eepromPage_})
        page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(flashPage_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        main_.UpdateActions();
        FlashPopupMenu()->popup(flashPage_->mapToGlobal(at));
    });
    connect(eepromPage_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        main_.UpdateActions();
        EEPROMPopupMenu()->popup(eepromPage_->mapToGlobal(at));
    });
    connect(statusList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        main_.UpdateActions();
        Popup(statusPopup_, main_.StatusPopup, "StatusPopup")
            ->popup(statusList_->viewport()->mapToGlobal(at));
    });

    // A long hint is cut with an ellipsis instead of widening the window.
    hintLabel_ = new ElidedLabel(central);
    hintLabel_->setObjectName("HintLabel");

    layout->addWidget(pages_, 1);
    layout->addWidget(hintLabel_);
    setCentralWidget(central);
}

void MainWindow::BuildStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    statusPanel_ = new StatusPanelView(main_, bar);
    progress_ = new QProgressBar(bar);
    progress_->setObjectName("ProgressBar");
    progress_->setFixedWidth(120);
    progress_->setTextVisible(true);
    progress_->setAlignment(Qt::AlignCenter);
    bar->addWidget(statusPanel_, 1);
    bar->addWidget(progress_);
    bufferSummary_ = new ElidingLabel(bar);
    bufferSummary_->setObjectName("BufferSummary");
    bufferSummary_->setTextFormat(Qt::PlainText);
    bar->addPermanentWidget(bufferSummary_);
}

void MainWindow::BuildMenuItems(QWidget* into, std::vector<TMenuItem>& items) {
    for (auto& item : items) {
        // Each entry has its whole state before it joins its menu: a change after that is sent
        // to every widget that shows the entry.
        QAction* action = nullptr;
        QMenu* sub = nullptr;
        std::string caption;
        if (item.Separator) {
            action = new QAction(into);
            action->setSeparator(true);
        } else if (!item.Items.empty()) {
            caption = item.DisplayCaption();
            sub = new QMenu(Q(caption), into);
            sub->setObjectName(Q(item.Name));
            action = sub->menuAction();
            action->setObjectName(Q(item.Name));
        } else {
            caption = item.DisplayCaption();
            action = new QAction(Q(caption), into);
            action->setObjectName(Q(item.Name));
            const std::string shortCut = TMain::ShownShortCut(item);
            if (!shortCut.empty()) {
                // Shown in the menu only; the window's own shortcut actions fire the command.
                action->setShortcutContext(Qt::WidgetShortcut);
                action->setShortcut(ShortCutKeys(shortCut));
            }
            if (item.Action && !item.Action->Hint.empty())
                action->setStatusTip(Q(item.Action->Hint));
            TMenuItem* target = &item;
            connect(action, &QAction::triggered, this,
                    [this, target] { main_.UserClick(*target); });
        }
        SyncEntry(bindings_.emplace_back(Binding{&item, action, std::move(caption)}));
        into->addAction(action);
        if (sub)
            BuildMenuItems(sub, item.Items);
    }
}

QMenu* MainWindow::BuildPopup(TMenu& menu, const char* name) {
    auto* popup = new QMenu(this);
    popup->setObjectName(name);
    BuildMenuItems(popup, menu.Items);
    // A pop-up of its own sends its entries' status tips to itself, not to the window: its
    // hints reach the hint line from here.
    connect(popup, &QMenu::hovered, this,
            [this](QAction* entry) { main_.MenuHint(entry->statusTip().toStdString()); });
    connect(popup, &QMenu::aboutToHide, this, [this] { main_.MenuHint({}); });
    return popup;
}

void MainWindow::BuildMenus() {
    // Once: the window model has every entry before the window exists.
    menuBar()->setObjectName("MainMenu");
    BuildMenuItems(menuBar(), main_.MainMenu.Items);
    // The pop-up menus are built when first shown or asked for.
}

QMenu* MainWindow::Popup(QMenu*& slot, TMenu& menu, const char* name) {
    if (!slot) {
        slot = BuildPopup(menu, name);
        SyncMenus();
    }
    return slot;
}

QMenu* MainWindow::FlashPopupMenu() {
    return Popup(flashPopup_, main_.FlashPopup, "FLASHPOPUP");
}

QMenu* MainWindow::EEPROMPopupMenu() {
    return Popup(eepromPopup_, main_.EEPROMPopup, "EEPROMPOPUP");
}

void MainWindow::BuildShortcuts() {
    // One window shortcut per key of the window model; the update rule decides when it runs.
    for (const TKeyBinding& key : main_.KeyBindings()) {
        auto* a = new QAction(this);
        a->setShortcut(ShortCutKeys(key.Keys));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, key] { main_.UserKey(key); });
        addAction(a);
    }
}

void MainWindow::BuildHotKeys() {
    // Application-wide: they answer in the program's dialogs too.
    for (const TApplicationHotKey& key : main_.ApplicationHotKeys) {
        auto* shortcut = new QShortcut(ShortCutKeys(key.ShortCut), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, &key] { main_.UserHotKey(key); });
    }
}

// ---- hooks

void MainWindow::SetSessionNote(const std::string& note) {
    if (!sessionNote_) {
        // Plain text in a bold font and a palette colour: a style sheet or rich text would
        // bring in their engines for one word.
        sessionNote_ = new TextLabel(menuBar());
        sessionNote_->setObjectName("SessionNote");
        sessionNote_->setTextFormat(Qt::PlainText);
        QFont bold = sessionNote_->font();
        bold.setBold(true);
        sessionNote_->setFont(bold);
        QPalette colours = sessionNote_->palette();
        colours.setColor(QPalette::WindowText, QColor(0xa0, 0x40, 0x00));
        sessionNote_->setPalette(colours);
        sessionNote_->setContentsMargins(0, 0, 6, 0);
        menuBar()->setCornerWidget(sessionNote_, Qt::TopRightCorner);
    }
    // The corner has room for a word; the whole note is the tool-tip.
    const QString text = Q(note);
    sessionNote_->setText(text.section(' ', 0, 0));
    sessionNote_->setToolTip(text);
    sessionNote_->setVisible(!note.empty());
}

void MainWindow::SetViewer(QWidget* page, QWidget*& slot, QWidget* viewer) {
    if (slot == viewer)
        return;
    auto* scroller = page->findChild<ViewerScroller*>(QString(), Qt::FindDirectChildrenOnly);
    if (!scroller) {
        scroller = new ViewerScroller(page);
        page->layout()->addWidget(scroller);
    }
    delete scroller->takeWidget();
    slot = viewer;
    if (viewer) {
        scroller->setWidget(viewer);
        viewer->show();
        scroller->Fit();
    }
}

void MainWindow::SetFlashViewer(QWidget* viewer) {
    SetViewer(flashPage_, flashViewer_, viewer);
}

void MainWindow::SetEEPROMViewer(QWidget* viewer) {
    SetViewer(eepromPage_, eepromViewer_, viewer);
}

void MainWindow::SetFuseFrameViewFactory(FuseFrameViewFactory factory) {
    fuseFactory_ = std::move(factory);
    FuseFrameChanged();
}

// ---- IMainView

void MainWindow::RepaintStatusBar() {
    statusPanel_->repaint();
}

void MainWindow::LogChanged() {
    const auto& items = main_.StatusLog.Items;
    if (listResets_ != main_.StatusLogResets ||
        statusList_->count() > static_cast<int>(items.size())) {
        listResets_ = main_.StatusLogResets;
        statusList_->clear();
    }
    for (std::size_t i = static_cast<std::size_t>(statusList_->count()); i < items.size(); ++i)
        statusList_->addItem(Q(items[i]));
    const QSignalBlocker block(statusList_);
    if (main_.StatusLog.ItemIndex >= 0 && main_.StatusLog.ItemIndex < statusList_->count()) {
        statusList_->setCurrentRow(main_.StatusLog.ItemIndex);
        statusList_->scrollToItem(statusList_->currentItem());
    } else {
        statusList_->setCurrentRow(-1);
    }
}

void MainWindow::ProgressChanged() {
    const auto& bar = main_.ProgressBar;
    progress_->setRange(bar.Min, bar.Maximum > bar.Min ? bar.Maximum : bar.Min + 1);
    progress_->setValue(bar.Position);
    progress_->setFormat(!bar.Caption.empty() ? Q(bar.Caption)
                         : bar.ShowPercent    ? QStringLiteral("%p%")
                                              : QString());
}

void MainWindow::HintChanged() {
    hintLabel_->setText(Q(main_.HintLine()));
}

void MainWindow::CursorChanged() {
    const bool wait = main_.Cursor == TCursor::crHourGlass;
    if (wait == waitCursor_)
        return;
    waitCursor_ = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::CaptionChanged() {
    setWindowTitle(Q(main_.Caption));
}

void MainWindow::TabsChanged() {
    const QSignalBlocker block(pages_);
    const auto& model = main_.Tabs;
    for (int i = 0; i < pages_->count() && i < static_cast<int>(model.Pages.size()); ++i) {
        const auto& page = model.Pages[static_cast<std::size_t>(i)];
        pages_->setTabText(i, Q(page.Caption));
        pages_->setTabEnabled(i, page.Enabled);
        pages_->setTabVisible(i, page.Visible && page.TabVisible);
    }
    if (model.ActivePageIndex >= 0 && model.ActivePageIndex < pages_->count())
        pages_->setCurrentIndex(model.ActivePageIndex);
    fusesCaption_->setText(Q(main_.FusesHolder.Caption));
    // A device switch replaces the frame and then reports the tabs.
    if (main_.FuseFrame.get() != shownFrame_)
        FuseFrameChanged();
}

void MainWindow::SelectorsChanged() {
    hardwareLabel_->setText(Q(main_.HardwareLabel.Caption));
    deviceLabel_->setText(Q(main_.DeviceLabel.Caption));
    SyncCombo(hardwareSelector_, main_.HardwareSelector, hardwareItems_);
    SyncCombo(deviceSelector_, main_.DeviceSelector, deviceItems_);
    setupButton_->setText(Q(main_.ResetButton.Caption));
    setupButton_->setEnabled(main_.ResetButton.IsEnabled());
    resetButton_->setText(Q(main_.Reset.Caption));
    resetButton_->setToolTip(Q(main_.Reset.Hint));
    resetButton_->setEnabled(main_.Reset.IsEnabled());
}

void MainWindow::ViewersChanged() {
    // A hex viewer repaints only when what it shows changed; any other widget in its place
    // is simply updated.
    for (QWidget* viewer : {flashViewer_, eepromViewer_}) {
        if (auto* hex = qobject_cast<HexWindowView*>(viewer))
            hex->Refresh();
        else if (viewer)
            viewer->update();
    }
}

void MainWindow::FuseFrameChanged() {
    shownFrame_ = main_.FuseFrame.get();
    if (fuseFrameView_) {
        fusesHolder_->removeWidget(fuseFrameView_);
        delete fuseFrameView_;
        fuseFrameView_ = nullptr;
    }
    if (main_.FuseFrame && fuseFactory_) {
        QWidget* holder = fusesHolder_->parentWidget();
        fuseFrameView_ = fuseFactory_(main_, holder);
        if (fuseFrameView_) {
            fusesHolder_->addWidget(fuseFrameView_);
            fusesHolder_->setCurrentWidget(fuseFrameView_);
            return;
        }
    }
    fusesHolder_->setCurrentWidget(fusesCaption_);
}

void MainWindow::SyncMenus() {
    for (auto& b : bindings_)
        SyncEntry(b);
}

void MainWindow::SyncEntry(Binding& b) {
    const TMenuItem& item = *b.Item;
    b.Action->setVisible(item.IsVisible());
    if (item.Separator)
        return;
    // Only the build and this sync give the entries their texts: an unchanged caption is not
    // made again.
    if (std::string caption = item.DisplayCaption(); caption != b.Caption) {
        b.Action->setText(Q(caption));
        b.Caption = std::move(caption);
    }
    b.Action->setEnabled(item.IsEnabled());
    b.Action->setCheckable(item.IsCheckable());
    b.Action->setChecked(item.IsChecked());
}

void MainWindow::BufferSummaryChanged() {
    bufferSummary_->setText(Q(main_.BufferSummary.Caption));
    bufferSummary_->setToolTip(bufferSummary_->text());
}

void MainWindow::ActionsChanged() {
    SyncMenus();
    SyncCommandBar();
    SelectorsChanged(); // the tool bar's buttons follow their actions
}

void MainWindow::TimerChanged() {
    if (main_.BlinkTimerEnabled)
        blinkTimer_.start();
    else
        blinkTimer_.stop();
}

int MainWindow::TextWidth(std::string_view text) {
    return QFontMetrics(font()).horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MainWindow::Beep() {
    QApplication::beep();
}

void MainWindow::Close() {
    close();
}

void MainWindow::SyncAll() {
    CaptionChanged();
    SelectorsChanged();
    TabsChanged();
    LogChanged();
    ProgressChanged();
    HintChanged();
    CursorChanged();
    TimerChanged();
    FuseFrameChanged();
    SyncMenus();
    SyncCommandBar();
    BufferSummaryChanged();
    RepaintStatusBar();
}

// ---- size and place

QSize MainWindow::DefaultSize() const {
    // Every column of the viewer, the whole fuse frame of the largest device and the whole
    // status line; never less than the window's design size.
    const QFontMetrics fm(font());
    int viewer = 0;
    for (QWidget* w : {flashViewer_, eepromViewer_})
        if (w)
            viewer = std::max(viewer, w->sizeHint().width());
    const int width = std::max({619, viewer + 16, 144 * fm.averageCharWidth()});
    const int height = std::max(522, 43 * fm.lineSpacing());
    return {width, height};
}

void MainWindow::PlaceWindow() {
    QScreen* screen = QApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The window's frame is not known before it is shown; leave room for a usual one.
    const QSize frame(8, 36);
    const QSize most = room.size() - frame;
    if (const auto stored = ReadWindowPlacement(main_.Context().Registry())) {
        const QRect last(stored->Left, stored->Top, stored->Width, stored->Height);
        // Where the last run left it, as long as enough of it is on a screen to be grabbed.
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect on = s->availableGeometry() & last;
            if (on.width() >= 100 && on.height() >= 50) {
                const QSize size = last.size().boundedTo(s->availableGeometry().size() - frame);
                resize(size.expandedTo(minimumSize()));
                move(last.topLeft());
                if (stored->Maximized)
                    setWindowState(windowState() | Qt::WindowMaximized);
                return;
            }
        }
    }
    resize(DefaultSize().boundedTo(most).expandedTo(minimumSize()));
    QRect placed(QPoint(0, 0), size() + frame);
    placed.moveCenter(room.center());
    move(placed.topLeft().x() < room.left() ? room.left() : placed.left(),
         placed.top() < room.top() ? room.top() : placed.top());
}

void MainWindow::RememberPlacement() {
    if (!main_.AppSettings)
        return;
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    // The frame's corner, as move() takes it; the size of the inside, as resize() does.
    const QPoint corner = normal.topLeft() - (geometry().topLeft() - pos());
    PutWindowPlacement(*main_.AppSettings, TWindowPlacement{corner.x(), corner.y(), normal.width(),
                                                            normal.height(), isMaximized()});
}

// ---- window events

void MainWindow::setVisible(bool visible) {
    // Sized and placed before the first show lays the window out: laid out once, at its size.
    if (visible && !shown_ && !isVisible())
        PlaceWindow();
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    main_.FormShow();
    // The start-up runs from a posted message, after the window has painted.
    QMetaObject::invokeMethod(
        this, [this] { main_.Dispatch([this] { main_.WMStartup(); }, "WMStartup"); },
        Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    RememberPlacement(); // saved with the environment when the close goes ahead
    TCloseAction action = TCloseAction::caFree;
    main_.Dispatch([&] { main_.FormClose(action); }, "FormClose");
    if (action == TCloseAction::caNone)
        e->ignore();
    else
        e->accept();
}

bool MainWindow::event(QEvent* e) {
    // A hovered menu entry's hint goes to the hint line; the status bar would hide its
    // status text and progress bar behind it.
    if (e->type() == QEvent::StatusTip) {
        main_.MenuHint(static_cast<QStatusTipEvent*>(e)->tip().toStdString());
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    main_.Dispatch([this] { main_.FormResize(); }, "FormResize");
}

} // namespace zel::gui
