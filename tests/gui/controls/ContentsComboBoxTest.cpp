// The combo box that makes its open list when the list is first shown: its size hints, its
// geometry in a layout and its open list match Qt's own box under the same size rule, after
// every kind of change, in several styles; and its open list is not made before it is needed.
#include "gui/controls/ContentsComboBox.h"
#include "gui/app/ApplicationStyle.h"
#include "gui/controls/ElidedText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QProxyStyle>
#include <QStringListModel>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zel::gui {
namespace {

QFrame* PopupOf(const QComboBox& box) {
    for (QObject* child : box.children())
        if (child->inherits("QComboBoxPrivateContainer"))
            return static_cast<QFrame*>(child);
    return nullptr;
}

QIcon Icon(QColor color, int size = 16) {
    QPixmap picture(size, size);
    picture.fill(color);
    return QIcon(picture);
}

std::string Text(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// A style whose every pop-up, an editable box's too, is a menu.
class MenuPopupStyle : public QProxyStyle {
public:
    MenuPopupStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_ComboBox_Popup)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

enum class Look { Fusion, Application, Windows, MenuPopups, StyleSheet, MenuPopupsEverywhere };

const char* Name(Look look) {
    switch (look) {
    case Look::Fusion:
        return "Fusion";
    case Look::Application:
        return "application style";
    case Look::Windows:
        return "Windows";
    case Look::MenuPopups:
        return "menu pop-ups";
    case Look::StyleSheet:
        return "style sheet";
    case Look::MenuPopupsEverywhere:
        return "menu pop-ups as the application's style";
    }
    return "";
}

// The look's style, owned by the test and outliving both boxes; none for the application's
// own (Fusion here) and for the style sheet.
std::unique_ptr<QStyle> StyleFor(Look look) {
    switch (look) {
    case Look::Fusion:
        break;
    case Look::Application:
        return std::make_unique<ApplicationStyle>(QStyleFactory::create("Fusion"));
    case Look::Windows:
        return std::unique_ptr<QStyle>(QStyleFactory::create("Windows"));
    case Look::MenuPopups:
        return std::make_unique<MenuPopupStyle>();
    case Look::StyleSheet:
    case Look::MenuPopupsEverywhere:
        break;
    }
    return nullptr;
}

// The application's style for a while: a box of no style of its own makes its open list
// only when asked.
class ApplicationStyleFor {
public:
    explicit ApplicationStyleFor(Look look) : set_(look == Look::MenuPopupsEverywhere) {
        if (set_)
            QApplication::setStyle(new MenuPopupStyle);
    }
    ~ApplicationStyleFor() {
        if (set_)
            QApplication::setStyle("Fusion");
    }
    ApplicationStyleFor(const ApplicationStyleFor&) = delete;
    ApplicationStyleFor& operator=(const ApplicationStyleFor&) = delete;

private:
    bool set_;
};

const char* const Sheet = "QComboBox { padding: 1px 14px 1px 5px; font-size: 15px; }";

struct Rule {
    const char* name;
    QComboBox::SizeAdjustPolicy policy;
    int characters;
};

const Rule Rules[] = {
    {"contents", QComboBox::AdjustToContents, 0},
    {"contents, 12 characters", QComboBox::AdjustToContents, 12},
    {"16 characters and an icon", QComboBox::AdjustToMinimumContentsLengthWithIcon, 16},
    {"an icon alone", QComboBox::AdjustToMinimumContentsLengthWithIcon, 0},
    {"first show", QComboBox::AdjustToContentsOnFirstShow, 0},
};

// Sets a box up: the rule, the characters, editable or not, the look. Qt's box and this
// one get the same calls, each its own type's.
// The style comes first: Qt's box keeps some settings of its open list from the style it
// had when the list was made.
template <class Box>
void Configure(Box& box, const Rule& rule, bool editable, Look look, QStyle* style) {
    if (style)
        box.setStyle(style);
    box.setEditable(editable);
    box.setSizeAdjustPolicy(rule.policy);
    box.setMinimumContentsLength(rule.characters);
    if (look == Look::StyleSheet)
        box.setStyleSheet(Sheet);
}

struct Step {
    const char* name;
    std::function<void(QComboBox&)> qt;
    std::function<void(ContentsComboBox&)> own;
};

// One change, made to either box through its own type.
template <class Change> Step Both(const char* name, Change change) {
    return {name, [change](QComboBox& box) { change(box); },
            [change](ContentsComboBox& box) { change(box); }};
}

const QString LongItem = "0010 : Calibrated Internal RC Oscillator 7.3 - 8.1 MHz";

std::vector<Step> Changes() {
    return {
        Both("one short item", [](auto& box) { box.addItem("A"); }),
        Both("a wider item with an icon", [](auto& box) { box.addItem(Icon(Qt::yellow), "AA"); }),
        Both("a placeholder", [](auto& box) { box.setPlaceholderText("choose one of them"); }),
        Both("many items",
             [](auto& box) {
                 box.addItems({"0000 : External Clock", "ii", "WWWWWWWWWW", ""});
             }),
        Both("a long item", [](auto& box) { box.addItem(LongItem); }),
        Both("an item with an icon",
             [](auto& box) { box.insertItem(1, Icon(Qt::red), "with an icon"); }),
        Both("an item's text longer", [](auto& box) { box.setItemText(0, LongItem + " (x)"); }),
        Both("an icon on an item", [](auto& box) { box.setItemIcon(2, Icon(Qt::blue, 24)); }),
        Both("the longest removed", [](auto& box) { box.removeItem(0); }),
        Both("a tool-tip on an item",
             [](auto& box) { box.setItemData(1, "tip", Qt::ToolTipRole); }),
        Both("more characters", [](auto& box) { box.setMinimumContentsLength(20); }),
        Both("a larger font",
             [](auto& box) {
                 QFont font = box.font();
                 font.setPointSize(font.pointSize() + 5);
                 box.setFont(font);
             }),
        Both("a model of its own",
             [](auto& box) {
                 box.setModel(new QStringListModel({"one", "two", "three hundred"}, &box));
             }),
        Both("the model reset",
             [](auto& box) {
                 static_cast<QStringListModel*>(box.model())->setStringList({"x", LongItem});
             }),
        Both("a row of the new model",
             [](auto& box) { box.insertItem(0, "WWWWWWWWWWWWWWWWWWWW"); }),
        Both("editable after all", [](auto& box) { box.setEditable(true); }),
        Both("larger icons", [](auto& box) { box.setIconSize(QSize(30, 30)); }),
        Both("cleared", [](auto& box) { box.clear(); }),
        Both("the rule of contents",
             [](auto& box) { box.setSizeAdjustPolicy(QComboBox::AdjustToContents); }),
        Both("an item again", [](auto& box) { box.addItem(Icon(Qt::green), "back"); }),
        Both("a style sheet", [](auto& box) { box.setStyleSheet(Sheet); }),
        Both("no frame", [](auto& box) { box.setFrame(false); }),
        Both("fewer characters", [](auto& box) { box.setMinimumContentsLength(3); }),
    };
}

// Both boxes side by side, each alone in a laid-out window of its own.
struct Pair {
    Pair(const Rule& rule, bool editable, Look look) : style(StyleFor(look)) {
        for (QWidget* window : {&qtWindow, &ownWindow}) {
            auto* layout = new QHBoxLayout(window);
            layout->setContentsMargins(3, 3, 3, 3);
            layout->addWidget(new QLabel("Label", window));
        }
        qt = new QComboBox(&qtWindow);
        own = new ContentsComboBox(&ownWindow);
        Configure(*qt, rule, editable, look, style.get());
        Configure(*own, rule, editable, look, style.get());
        qtWindow.layout()->addWidget(qt);
        ownWindow.layout()->addWidget(own);
        static_cast<QHBoxLayout*>(qtWindow.layout())->addStretch();
        static_cast<QHBoxLayout*>(ownWindow.layout())->addStretch();
        qtWindow.resize(900, 80);
        ownWindow.resize(900, 80);
        qtWindow.show();
        ownWindow.show();
    }

    std::unique_ptr<QStyle> style;
    QWidget qtWindow;
    QWidget ownWindow;
    QComboBox* qt = nullptr;
    ContentsComboBox* own = nullptr;
};

// The hints of both boxes after every change, and their places in their layouts once the
// layouts have settled, for every rule, editable or not, in every look.
TEST(ContentsComboBox, AnswersItsSizeHintsAsQtsOwnBoxAfterEveryChange) {
    ASSERT_EQ(QApplication::style()->name(), "fusion");
    for (const Rule& rule : Rules) {
        for (bool editable : {false, true}) {
            for (Look look : {Look::Fusion, Look::Application, Look::Windows, Look::MenuPopups,
                              Look::StyleSheet}) {
                SCOPED_TRACE(std::string(rule.name) + (editable ? ", editable, " : ", ") +
                             Name(look));
                Pair pair(rule, editable, look);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&pair.ownWindow));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&pair.qtWindow));
                // A style of the box's own, or a style sheet, makes Qt's pop-up in either box.
                if (look == Look::Fusion) {
                    EXPECT_EQ(PopupOf(*pair.own), nullptr);
                }
                EXPECT_EQ(pair.own->sizeAdjustPolicy(), rule.policy);
                EXPECT_EQ(pair.own->isEditable(), editable);

                auto compare = [&](const char* after) {
                    SCOPED_TRACE(after);
                    EXPECT_EQ(Text(pair.own->sizeHint()), Text(pair.qt->sizeHint()));
                    EXPECT_EQ(Text(pair.own->minimumSizeHint()), Text(pair.qt->minimumSizeHint()));
                    QApplication::processEvents(); // the layouts' requests
                    const bool settled = QTest::qWaitFor(
                        [&] { return pair.own->geometry() == pair.qt->geometry(); }, 1000);
                    EXPECT_TRUE(settled)
                        << "at " << Text(pair.own->size()) << " against " << Text(pair.qt->size());
                };
                compare("set up");
                for (const Step& step : Changes()) {
                    step.qt(*pair.qt);
                    step.own(*pair.own);
                    compare(step.name);
                }
            }
        }
    }
}

// Asked for its hints only once everything is in, the box measures what is in it then,
// as Qt's box does (nothing measured on the way may stick).
TEST(ContentsComboBox, MeasuresOnlyWhenAsked) {
    for (const Rule& rule : Rules) {
        SCOPED_TRACE(rule.name);
        QComboBox qt;
        ContentsComboBox own;
        Configure(qt, rule, false, Look::Fusion, nullptr);
        Configure(own, rule, false, Look::Fusion, nullptr);
        for (const Step& step : Changes()) {
            step.qt(qt);
            step.own(own);
        }
        EXPECT_EQ(Text(own.sizeHint()), Text(qt.sizeHint()));
        EXPECT_EQ(Text(own.minimumSizeHint()), Text(qt.minimumSizeHint()));
    }
}

// A box of its own window takes its new size a moment after its items change, as Qt's box
// under the contents rule does; under the other rules it keeps its size.
TEST(ContentsComboBox, AWindowOfItsOwnFollowsItsItems) {
    for (const Rule& rule : Rules)
        for (bool editable : {false, true}) {
            SCOPED_TRACE(std::string(rule.name) + (editable ? ", editable" : ""));
            QComboBox qt;
            ContentsComboBox own;
            Configure(qt, rule, editable, Look::Fusion, nullptr);
            Configure(own, rule, editable, Look::Fusion, nullptr);
            EXPECT_EQ(Text(own.size()), Text(qt.size())); // an editable box takes its size at once
            qt.addItem("short");
            own.addItem("short");
            qt.show();
            own.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&qt));
            ASSERT_TRUE(QTest::qWaitFor([&] { return own.size() == qt.size(); }, 1000));
            const QSize before = qt.size();

            qt.addItem(LongItem);
            own.addItem(LongItem);
            if (rule.policy == QComboBox::AdjustToContents) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return qt.size() != before; }, 1000));
            } else {
                QTest::qWait(60); // Qt's box would have resized by now
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return own.size() == qt.size(); }, 1000))
                << Text(own.size()) << " against " << Text(qt.size());
        }
}

// In a tool bar, as the window's hardware selector and the fuse frame's boxes are: the same
// places after every change.
TEST(ContentsComboBox, TakesTheSamePlaceInAToolBar) {
    for (const Rule& rule : Rules) {
        SCOPED_TRACE(rule.name);
        QMainWindow qtWindow;
        QMainWindow ownWindow;
        auto* qt = new QComboBox;
        auto* own = new ElidedComboBox;
        Configure(*qt, rule, false, Look::Fusion, nullptr);
        Configure(*own, rule, false, Look::Fusion, nullptr);
        qt->setMinimumWidth(150);
        own->setMinimumWidth(150);
        for (auto [window, box] : {std::pair<QMainWindow*, QComboBox*>{&qtWindow, qt},
                                   std::pair<QMainWindow*, QComboBox*>{&ownWindow, own}}) {
            QToolBar* bar = window->addToolBar("Bar");
            bar->addWidget(new QLabel("Hardware:"));
            bar->addWidget(box);
            bar->addWidget(new QLabel("Device:"));
            window->setCentralWidget(new QWidget);
            window->resize(1000, 300);
            window->show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ownWindow));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&qtWindow));
        for (const Step& step : Changes()) {
            SCOPED_TRACE(step.name);
            step.qt(*qt);
            step.own(*own);
            QApplication::processEvents();
            EXPECT_TRUE(QTest::qWaitFor([&] { return own->geometry() == qt->geometry(); }, 1000))
                << Text(own->size()) << " against " << Text(qt->size());
        }
    }
}

// The open list is made when it is first shown, and then sits, looks and works as Qt's
// box's does, editable or not, in every look.
TEST(ContentsComboBox, MakesItsOpenListWhenFirstShownAndOpensItAsQtsBoxDoes) {
    QStringList items;
    for (int i = 0; i < 30; ++i)
        items << QString("item %1 of the list, a long one").arg(i);
    for (bool editable : {false, true}) {
        for (Look look : {Look::Fusion, Look::Application, Look::Windows, Look::MenuPopups,
                          Look::StyleSheet, Look::MenuPopupsEverywhere}) {
            SCOPED_TRACE(std::string(editable ? "editable, " : "") + Name(look));
            const ApplicationStyleFor everywhere(look);
            const std::unique_ptr<QStyle> style = StyleFor(look);
            const Rule& rule = Rules[2];
            QComboBox qt;
            ContentsComboBox own;
            Configure(qt, rule, editable, look, style.get());
            Configure(own, rule, editable, look, style.get());
            for (QComboBox* box : {static_cast<QComboBox*>(&qt), static_cast<QComboBox*>(&own)}) {
                box->addItems(items);
                box->setCurrentIndex(3);
                box->setGeometry(100, 100, 180, box->sizeHint().height());
                box->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            }
            if (look == Look::Fusion || look == Look::MenuPopupsEverywhere) {
                EXPECT_EQ(PopupOf(own), nullptr);
            }

            qt.showPopup();
            own.showPopup();
            QFrame* qtPopup = PopupOf(qt);
            QFrame* ownPopup = PopupOf(own);
            ASSERT_NE(ownPopup, nullptr);
            ASSERT_NE(qtPopup, nullptr);
            EXPECT_TRUE(ownPopup->isVisible());
            EXPECT_EQ(ownPopup->geometry(), qtPopup->geometry());
            EXPECT_EQ(ownPopup->frameStyle(), qtPopup->frameStyle());
            EXPECT_EQ(ownPopup->contentsMargins(), qtPopup->contentsMargins());
            EXPECT_EQ(own.view()->geometry(), qt.view()->geometry());
            EXPECT_EQ(own.view()->verticalScrollBarPolicy(), qt.view()->verticalScrollBarPolicy());
            EXPECT_STREQ(own.view()->itemDelegate()->metaObject()->className(),
                         qt.view()->itemDelegate()->metaObject()->className());
            EXPECT_EQ(own.view()->currentIndex().row(), 3);
            if (editable) {
                EXPECT_EQ(own.lineEdit()->geometry(), qt.lineEdit()->geometry());
            }

            // A click on an item chooses it.
            int chosen = -1;
            QObject::connect(&own, &QComboBox::activated, [&](int index) { chosen = index; });
            const QRect item = own.view()->visualRect(own.model()->index(5, 0));
            QTest::mouseClick(own.view()->viewport(), Qt::LeftButton, {}, item.center());
            EXPECT_EQ(chosen, 5);
            EXPECT_EQ(own.currentIndex(), 5);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !ownPopup->isVisible(); }, 1000));
            qt.hidePopup();
        }
    }
}

// Set by name, as a form file or a generic caller sets them, the rule, the length and the
// editable state reach this box's own members, and its list is still not made.
TEST(ContentsComboBox, TakesItsSizeRuleByPropertyName) {
    QComboBox qt;
    ContentsComboBox own;
    for (QObject* box : {static_cast<QObject*>(&qt), static_cast<QObject*>(&own)}) {
        ASSERT_TRUE(
            box->setProperty("sizeAdjustPolicy", QVariant::fromValue(QComboBox::AdjustToContents)));
        ASSERT_TRUE(box->setProperty("minimumContentsLength", 12));
        ASSERT_TRUE(box->setProperty("editable", true));
    }
    EXPECT_EQ(own.sizeAdjustPolicy(), QComboBox::AdjustToContents);
    EXPECT_EQ(own.property("sizeAdjustPolicy").value<QComboBox::SizeAdjustPolicy>(),
              QComboBox::AdjustToContents);
    EXPECT_EQ(own.minimumContentsLength(), 12);
    EXPECT_TRUE(own.isEditable());
    EXPECT_EQ(PopupOf(own), nullptr);
    qt.addItems({"a", LongItem});
    own.addItems({"a", LongItem});
    EXPECT_EQ(Text(own.sizeHint()), Text(qt.sizeHint()));
    EXPECT_EQ(Text(own.minimumSizeHint()), Text(qt.minimumSizeHint()));
}

} // namespace
} // namespace zel::gui
