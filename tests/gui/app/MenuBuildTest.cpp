// The window gives each menu entry and command bar button its whole state before it joins its
// menu or bar, and makes key sequences without the text parser. Here both are held against
// the plain way: entries made by their menus, then given their state, keys parsed from text.
#include "gui/app/MainWindow.h"
#include "gui/app/ShortCutKeys.h"

#include "app/MainForm.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"
#include "gui/app/Icons.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zel::gui {
namespace {

// The reference for each key comparison here. PortableText is named outright so that the text is
// read in Qt's platform-independent form, not with native key names.
QKeySequence Parsed(const std::string& text) {
    return QKeySequence(QString::fromStdString(text), QKeySequence::PortableText);
}

TEST(ShortCutKeys, EqualToTheParsedSequence) {
    const char* const texts[] = {
        // the forms made from key values
        "F1", "F9", "F10", "F12", "F35", "A", "Z", "0", "9", "Ctrl+O", "Ctrl+Alt+F6",
        "Ctrl+Shift+F7", "Shift+Ctrl+P", "Alt+Shift+Ctrl+Meta+Z", "Meta+1", "Shift+F5",
        // the parser's: other keys, other spellings, several chords, faults
        "", "F0", "F36", "F01", "F1A", "Del", "Ctrl+Del", "Esc", "Ctrl+PgDown", "Ctrl++", "+",
        "Ctrl+", "Ctrl", "Ctrl+Ctrl+O", "ctrl+o", "Ctrl+o", "CTRL+O", "Ctrl+Alt+F6, F7", "A,B",
        "Ctrl + O", "Hyper+O", "Ctrl+ä", "Ctrl+Alt"};
    for (const char* text : texts) {
        const QKeySequence keys = ShortCutKeys(text);
        // The test asks for agreement with the parser, not for valid keys: F36, just past the F35
        // that Qt defines, or a bare "Ctrl+" must give whatever QKeySequence makes of it.
        EXPECT_EQ(keys, Parsed(text)) << text;
        // The portable text is compared as well, so a difference in how the two sequences print
        // also fails, with the source text in the message.
        EXPECT_EQ(keys.toString(QKeySequence::PortableText),
                  Parsed(text).toString(QKeySequence::PortableText))
            << text;
    }
}

// The menu a shown menu bar keeps for the entries that do not fit: the window's width decides.
bool IsOverflow(const QObject* o) {
    // Told apart by having no object name while sitting directly under a menu bar. A submenu of
    // the bar that lost its name would be skipped by the same test, so names matter here.
    return qobject_cast<const QMenu*>(o) && o->objectName().isEmpty() &&
           qobject_cast<const QMenuBar*>(o->parent());
}

// One line per entry, depth first: what a test, a shortcut or the menu's showing can see.
void Describe(QWidget* into, std::vector<std::string>& lines, const std::string& indent = {}) {
    // Direct children only, in the order the widget holds them, so the line checks ownership and
    // creation order as well as which actions and menus exist.
    std::string children;
    for (QObject* child : into->children())
        if ((qobject_cast<QAction*>(child) || qobject_cast<QMenu*>(child)) && !IsOverflow(child))
            children += std::string(child->metaObject()->className()) + ":" +
                        child->objectName().toStdString() + " ";
    lines.push_back(indent + "children " + children);
    for (QAction* a : into->actions()) {
        std::string line =
            indent + a->objectName().toStdString() + " text=" + a->text().toStdString() + " keys=";
        for (const QKeySequence& keys : a->shortcuts())
            line += keys.toString(QKeySequence::PortableText).toStdString() + ";";
        // The context is printed as the number of its enum value. It is written even for entries
        // without keys, so a context set needlessly on one of them shows up as a difference.
        line += " context=" + std::to_string(static_cast<int>(a->shortcutContext())) +
                " status=" + a->statusTip().toStdString() + " tip=" + a->toolTip().toStdString() +
                " visible=" + std::to_string(a->isVisible()) +
                " enabled=" + std::to_string(a->isEnabled()) +
                " checkable=" + std::to_string(a->isCheckable()) +
                " checked=" + std::to_string(a->isChecked()) +
                " separator=" + std::to_string(a->isSeparator()) + " shown-in";
        // The names of the widgets that hold the action. The overflow menu is left out because its
        // share of entries changes with the window's width, which the plain bar does not follow.
        for (QObject* o : a->associatedObjects())
            if (!IsOverflow(o))
                line += " " + o->objectName().toStdString();
        lines.push_back(line);
        if (QMenu* sub = a->menu()) {
            // The submenu's parent is read without a check, so each described submenu needs one.
            // In the plain build addMenu makes the new menu a child of the bar or menu it is added
            // to.
            lines.push_back(indent + "menu " + sub->objectName().toStdString() +
                            " title=" + sub->title().toStdString() +
                            " parent=" + sub->parent()->objectName().toStdString());
            Describe(sub, lines, indent + "  ");
        }
    }
}

std::vector<std::string> Described(QWidget* into) {
    std::vector<std::string> lines;
    Describe(into, lines);
    return lines;
}

// The size check is an EXPECT, so after a mismatch the loop still compares the lines both sides
// have and shows where they first part.
void ExpectSameLines(const std::vector<std::string>& shown, const std::vector<std::string>& plain) {
    EXPECT_EQ(shown.size(), plain.size());
    for (std::size_t i = 0; i < shown.size() && i < plain.size(); ++i)
        EXPECT_EQ(shown[i], plain[i]) << "line " << i;
}

// The entries as the window made them before: added by their menus, then given their state.
class PlainMenus {
public:
    // Expects a QMenuBar or a QMenu, so one of the two casts is set and picks the call below.
    // Entries are added in model order, and each is bound to its model item for Sync. Items is
    // taken by non-const reference because bound_ keeps pointers to its elements.
    void Build(QWidget* into, std::vector<TMenuItem>& items) {
        auto* bar = qobject_cast<QMenuBar*>(into);
        auto* menu = qobject_cast<QMenu*>(into);
        for (auto& item : items) {
            if (item.Separator) {
                bound_.push_back({&item, menu ? menu->addSeparator() : bar->addSeparator()});
                continue;
            }
            const QString caption = QString::fromStdString(item.DisplayCaption());
            if (!item.Items.empty()) {
                QMenu* sub = menu ? menu->addMenu(caption) : bar->addMenu(caption);
                // The name goes on both the menu and its action, because Describe prints both: the
                // action as an entry of the parent, the menu in its own line and in the "shown-in"
                // of its entries.
                sub->setObjectName(QString::fromStdString(item.Name));
                sub->menuAction()->setObjectName(QString::fromStdString(item.Name));
                bound_.push_back({&item, sub->menuAction()});
                Build(sub, item.Items);
                continue;
            }
            QAction* action = menu ? menu->addAction(caption) : bar->addAction(caption);
            action->setObjectName(QString::fromStdString(item.Name));
            const std::string shortCut = TMain::ShownShortCut(item);
            // An entry without a shown shortcut keeps QAction's default context, and Describe
            // prints that too. With keys, WidgetShortcut ties them to focus in the owning widget,
            // so the menu can show them without taking them for the whole window.
            if (!shortCut.empty()) {
                action->setShortcut(Parsed(shortCut));
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            if (item.Action && !item.Action->Hint.empty())
                action->setStatusTip(QString::fromStdString(item.Action->Hint));
            bound_.push_back({&item, action});
        }
    }
    // Run after the Build calls; one pass covers all the menus built through this object. A
    // separator takes only its visibility. Checkable is set before checked, since only a checkable
    // action can be checked.
    void Sync() {
        for (auto& [item, action] : bound_) {
            action->setVisible(item->IsVisible());
            if (item->Separator)
                continue;
            action->setText(QString::fromStdString(item->DisplayCaption()));
            action->setEnabled(item->IsEnabled());
            action->setCheckable(item->IsCheckable());
            action->setChecked(item->IsChecked());
        }
    }

private:
    // Pointers into the model's item vectors and to actions owned by the menus. Sync is valid only
    // while those menus live and no item vector has been resized since Build.
    std::vector<std::pair<TMenuItem*, QAction*>> bound_;
};

class MenuBuild : public ::testing::Test {
protected:
    void Open() {
        main_ =
            std::make_unique<TMain>(OnVirtualTime(context_, clock_), ui_, "/nonexistent", "1.0.0");
        window_ = std::make_unique<MainWindow>(*main_);
    }
    // The window is built over *main_, so it is destroyed first.
    void TearDown() override {
        window_.reset();
        main_.reset();
    }
    // The window's menus against the plain build of the model as it is now.
    void ExpectPlainMenus() {
        QMenuBar bar;
        // The bar and both popups get the names the window's own menus are expected to carry,
        // since Describe prints them in the "shown-in" and "parent" parts.
        bar.setObjectName("MainMenu");
        PlainMenus plain;
        plain.Build(&bar, main_->MainMenu.Items);
        QMenu flash, eeprom;
        flash.setObjectName("FLASHPOPUP");
        eeprom.setObjectName("EEPROMPOPUP");
        plain.Build(&flash, main_->FlashPopup.Items);
        plain.Build(&eeprom, main_->EEPROMPopup.Items);
        plain.Sync();
        ExpectSameLines(Described(window_->menuBar()), Described(&bar));
        ExpectSameLines(Described(window_->FlashPopupMenu()), Described(&flash));
        ExpectSameLines(Described(window_->EEPROMPopupMenu()), Described(&eeprom));
    }
    void ExpectPlainCommandBar() {
        auto* shown = window_->findChild<QToolBar*>("CommandBar");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(shown, nullptr);
        QToolBar plain;
        for (const TToolButton& button : main_->ToolBar) {
            QAction* a = plain.addAction(ToolBarIcon(button.Icon), QString());
            a->setObjectName("Tool" + QString::fromStdString(button.Action->Name));
        }
        for (std::size_t i = 0; i < main_->ToolBar.size(); ++i) {
            const TToolButton& button = main_->ToolBar[i];
            // The first loop added one action per button in the same order, so index i here is the
            // action of button i.
            QAction* a = plain.actions()[static_cast<int>(i)];
            a->setText(QString::fromStdString(button.Text));
            QString tip = QString::fromStdString(button.Text);
            // For example, text "Open" with keys "Ctrl+O" gives the tip "Open (Ctrl+O)" on Windows
            // or Linux. NativeText is the form users see, so the result differs on macOS. Without
            // keys the tip is the text alone.
            if (!button.Action->ShortCut.empty())
                tip +=
                    " (" + Parsed(button.Action->ShortCut).toString(QKeySequence::NativeText) + ")";
            a->setToolTip(tip);
            a->setStatusTip(QString::fromStdString(button.Action->Hint));
            a->setEnabled(button.Action->Enabled);
        }
        // Reads both the action and the tool button the bar made for it, so a button left with old
        // text, tips or enabled state is caught even when its action is right. "none" stands for
        // an action whose widget is not a QToolButton.
        const auto buttons = [](QToolBar* bar) {
            std::vector<std::string> lines;
            for (QAction* a : bar->actions()) {
                auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                lines.push_back(
                    a->objectName().toStdString() + " text=" + a->text().toStdString() + " tip=" +
                    a->toolTip().toStdString() + " status=" + a->statusTip().toStdString() +
                    " enabled=" + std::to_string(a->isEnabled()) + " button=" +
                    (b ? b->text().toStdString() + "/" + b->toolTip().toStdString() + "/" +
                             b->statusTip().toStdString() + "/" + std::to_string(b->isEnabled())
                       : std::string("none")));
            }
            return lines;
        };
        ExpectSameLines(buttons(shown), buttons(&plain));
    }

    TVirtualClock clock_;
    TSessionContext context_;
    TScriptedUIService ui_;
    std::unique_ptr<TMain> main_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MenuBuild, EntriesAndButtonsAsThePlainBuildGivesThem) {
    Open();
    ExpectPlainMenus();
    ExpectPlainCommandBar();
    // Shown, and after the model's states moved: the syncs keep them equal.
    window_->show();
    // Handles the events that showing the window has queued, so the comparison below meets a menu
    // bar that has been laid out.
    QApplication::processEvents();
    main_->PopUpWarnings1Click();
    // Set before the trigger, so the click handler finds Shift held when it asks the UI service.
    ui_.Shift = true;
    window_->findChild<QAction*>("About1")->trigger(); // shows the Support menu
    main_->UpdateActions();
    ExpectPlainMenus();
    ExpectPlainCommandBar();
}

TEST_F(MenuBuild, StatesTheModelHadBeforeTheWindowAreBuiltIn) {
    // Open() is not used, because it would make the window at once, and here the model has to
    // change first. No UpdateActions call follows, so the states must come from the window's
    // construction.
    main_ = std::make_unique<TMain>(OnVirtualTime(context_, clock_), ui_, "/nonexistent", "1.0.0");
    // Entries hidden, disabled and checked before the window exists.
    main_->PopUpWarnings1Click();
    // Every third action, at index 0, 3, 6 and so on, so checked entries are mixed with ones left
    // as they were.
    for (std::size_t i = 0; i < main_->Actions.Count(); i += 3)
        main_->Actions.At(i).Checked = true;
    window_ = std::make_unique<MainWindow>(*main_);
    ExpectPlainMenus();
    ExpectPlainCommandBar();
}

TEST_F(MenuBuild, WindowKeysAndHotKeysAreTheParsedSequences) {
    main_ = std::make_unique<TMain>(OnVirtualTime(context_, clock_), ui_, "/nonexistent", "1.0.0");
    // Added before the window is made, since the test expects its constructor to turn them into
    // shortcuts.
    for (const char* keys : {"Ctrl+A", "Ctrl+Alt+Del", "Shift+F3"})
        main_->ApplicationHotKeys.push_back({"Sender", keys, [] {}});
    window_ = std::make_unique<MainWindow>(*main_);
    std::vector<std::string> shown, parsed;
    // Window actions without keys are skipped. The rest must match KeyBindings() in order as well
    // as in content, because whole vectors are compared.
    for (QAction* a : window_->actions())
        if (!a->shortcut().isEmpty())
            shown.push_back(a->shortcut().toString(QKeySequence::PortableText).toStdString());
    for (const TKeyBinding& key : main_->KeyBindings())
        parsed.push_back(Parsed(key.Keys).toString(QKeySequence::PortableText).toStdString());
    EXPECT_EQ(shown, parsed);
    // Two empty lists would also be equal, so this makes sure that some keys were compared.
    EXPECT_FALSE(shown.empty());
    shown.clear();
    parsed.clear();
    // Direct children only, so that shortcuts owned by widgets inside the window do not count as
    // application hot keys.
    for (QShortcut* s : window_->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
        shown.push_back(s->key().toString(QKeySequence::PortableText).toStdString());
    for (const TApplicationHotKey& key : main_->ApplicationHotKeys)
        parsed.push_back(Parsed(key.ShortCut).toString(QKeySequence::PortableText).toStdString());
    EXPECT_EQ(shown, parsed);
    // Exactly the three pushed above: the model had no hot keys of its own and none was dropped.
    EXPECT_EQ(shown.size(), 3u);
}

} // namespace
} // namespace zel::gui
