// A label that lays its text out once for both size hints answers exactly what QLabel answers, for
// every kind of text, font, alignment, margin, indent and frame, and again after each change.
#include "gui/controls/TextLabel.h"

#include <QFont>
#include <QLabel>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zel::gui {
namespace {

using TSetUp = std::function<void(QLabel&)>;

struct TCase {
    std::string Name;
    TSetUp SetUp;
};

QFont Bold() {
    QFont f;
    f.setBold(true);
    return f;
}

QFont Large() {
    QFont f;
    f.setPointSize(17);
    return f;
}

const QString Line = QStringLiteral("Atmel AT90S2313 (simulated)");

const std::vector<TCase> Texts = {
    {"empty", [](QLabel& l) { l.setText(QString()); }},
    {"one line", [](QLabel& l) { l.setText(Line); }},
    {"several lines", [](QLabel& l) { l.setText("Flash\nEEPROM and fuses\nLock"); }},
    {"mnemonic", [](QLabel& l) { l.setText("&Hardware:"); }},
    {"mnemonic with a buddy",
     [](QLabel& l) {
         l.setText("&Device:");
         l.setBuddy(l.parentWidget());
     }},
    {"tabs", [](QLabel& l) { l.setText("Size:\t8192\tbytes"); }},
    {"trailing blanks", [](QLabel& l) { l.setText("Ready   "); }},
    {"right to left",
     [](QLabel& l) { l.setText(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd world")); }},
    {"rich text", [](QLabel& l) { l.setText("<b>Simulated</b> board"); }},
    {"rich text wrapped",
     [](QLabel& l) {
         l.setText("<i>Simulated</i> board with a long description that has to wrap");
         l.setWordWrap(true);
     }},
    {"plain format with tags",
     [](QLabel& l) {
         l.setTextFormat(Qt::PlainText);
         l.setText("<b>not bold</b>");
     }},
    {"word wrap",
     [](QLabel& l) {
         l.setWordWrap(true);
         l.setText("HINT: If the device signatures are incorrect please check the device selected");
     }},
    {"selectable",
     [](QLabel& l) {
         l.setText(Line);
         l.setTextInteractionFlags(Qt::TextSelectableByMouse);
     }},
};

const std::vector<TCase> Looks = {
    {"plain", [](QLabel&) {}},
    {"bold", [](QLabel& l) { l.setFont(Bold()); }},
    {"large", [](QLabel& l) { l.setFont(Large()); }},
    {"right", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
    {"centre", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
    {"bottom", [](QLabel& l) { l.setAlignment(Qt::AlignBottom | Qt::AlignLeft); }},
    {"margin", [](QLabel& l) { l.setMargin(5); }},
    {"indent", [](QLabel& l) { l.setIndent(7); }},
    {"indent at the bottom right",
     [](QLabel& l) {
         l.setIndent(4);
         l.setAlignment(Qt::AlignBottom | Qt::AlignRight);
     }},
    {"sunken panel", [](QLabel& l) { l.setFrameStyle(QFrame::Panel | QFrame::Sunken); }},
    {"frame and margin",
     [](QLabel& l) {
         l.setFrameStyle(QFrame::Box | QFrame::Plain);
         l.setLineWidth(2);
         l.setMargin(3);
     }},
    {"contents margins", [](QLabel& l) { l.setContentsMargins(4, 1, 9, 2); }},
    {"minimum width", [](QLabel& l) { l.setMinimumWidth(300); }},
    {"small minimum width", [](QLabel& l) { l.setMinimumWidth(3); }},
    {"minimum height", [](QLabel& l) { l.setMinimumHeight(40); }},
    {"style sheet",
     [](QLabel& l) { l.setStyleSheet("QLabel { font-size: 15px; padding: 3px; }"); }},
};

// Each change made to both labels after their first size hints.
const std::vector<TCase> Changes = {
    {"text", [](QLabel& l) { l.setText("Signature 1E 93 07"); }},
    {"longer text", [](QLabel& l) { l.setText(Line + Line); }},
    {"font", [](QLabel& l) { l.setFont(Large()); }},
    {"alignment", [](QLabel& l) { l.setAlignment(Qt::AlignRight); }},
    {"margin", [](QLabel& l) { l.setMargin(6); }},
    {"indent", [](QLabel& l) { l.setIndent(9); }},
    {"frame", [](QLabel& l) { l.setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); }},
    {"contents margins", [](QLabel& l) { l.setContentsMargins(2, 2, 2, 2); }},
    {"style sheet", [](QLabel& l) { l.setStyleSheet("font-weight: bold; padding-left: 8px;"); }},
    {"word wrap", [](QLabel& l) { l.setWordWrap(true); }},
    {"rich text", [](QLabel& l) { l.setText("<u>under</u>lined"); }},
    {"cleared", [](QLabel& l) { l.clear(); }},
};

struct TPair {
    QWidget Parent;
    QLabel* Reference = new QLabel(&Parent);
    TextLabel* Label = new TextLabel(&Parent);

    void Apply(const TSetUp& f) {
        f(*Reference);
        f(*Label);
    }
    // Both hints, asked in either order, as QLabel answers them.
    void ExpectSame(const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Label->minimumSizeHint(), Reference->minimumSizeHint());
        EXPECT_EQ(Label->sizeHint(), Reference->sizeHint());
        EXPECT_EQ(Label->minimumSizeHint(), Reference->minimumSizeHint());
    }
};

TEST(TextLabel, AnswersBothSizeHintsAsQLabelDoes) {
    for (const TCase& text : Texts) {
        for (const TCase& look : Looks) {
            TPair pair;
            pair.Apply(look.SetUp);
            pair.Apply(text.SetUp);
            pair.ExpectSame(text.Name + ", " + look.Name);
        }
    }
}

TEST(TextLabel, AnswersAsQLabelDoesAfterEachChange) {
    for (const TCase& text : Texts) {
        for (const TCase& change : Changes) {
            TPair pair;
            pair.Apply(text.SetUp);
            pair.ExpectSame(text.Name);
            pair.Apply(change.SetUp);
            pair.ExpectSame(text.Name + ", then " + change.Name);
        }
    }
}

TEST(TextLabel, MeasuresAgainAfterAMinimumSizeChange) {
    // QLabel keeps its former answer after a new minimum size until something else makes it measure
    // again. A plain text that cannot wrap is measured again: it answers what a QLabel made with
    // that minimum size answers. Every other label answers as QLabel does, former answer and all.
    const std::set<std::string> oneLayout = {"one line",      "several lines",
                                             "tabs",          "trailing blanks",
                                             "right to left", "plain format with tags"};
    for (const TCase& text : Texts) {
        TPair pair;
        pair.Apply(text.SetUp);
        pair.ExpectSame(text.Name);
        pair.Apply([](QLabel& l) { l.setMinimumSize(220, 33); });
        TPair fresh;
        fresh.Apply(text.SetUp);
        fresh.Reference->setMinimumSize(220, 33);
        const QLabel& expected = oneLayout.contains(text.Name) ? *fresh.Reference : *pair.Reference;
        SCOPED_TRACE(text.Name + ", then a minimum size");
        EXPECT_EQ(pair.Label->minimumSizeHint(), expected.minimumSizeHint());
        EXPECT_EQ(pair.Label->sizeHint(), expected.sizeHint());
    }
}

TEST(TextLabel, AnswersAsQLabelDoesWhenShownInALayout) {
    // Polishing under a style sheet set on the window changes the font after the label is made.
    TPair pair;
    pair.Parent.setStyleSheet("QLabel { font-size: 19px; margin: 2px; }");
    pair.Apply([](QLabel& l) { l.setText(Line); });
    pair.Parent.show();
    pair.ExpectSame("polished under the window's style sheet");
}

TEST(TextLabel, CutsTextAsTheFontMetricsDo) {
    const std::vector<QString> texts = {
        Line,
        "Ready   ",
        "Size:\t8192\tbytes",
        "Flash\nEEPROM",
        QString("Long variant") + QChar(0x9c) + "Short",
        QString("one") + QChar::LineSeparator + "two",
        "&Hardware:",
        "<b>Simulated</b> board",
        QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd world"),
        "W",
    };
    for (const QFont& font : {QFont(), Bold(), Large()}) {
        for (const QString& text : texts) {
            TextLabel label;
            label.setFont(font);
            label.setText(text);
            const int whole = label.fontMetrics().horizontalAdvance(text);
            for (int width : {0, 1, whole / 2, whole - 1, whole, whole + 1, whole + 40}) {
                for (Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
                    SCOPED_TRACE(text.toStdString() + " in " + std::to_string(width));
                    EXPECT_EQ(label.ElidedText(mode, width),
                              label.fontMetrics().elidedText(text, mode, width));
                }
            }
        }
    }
}

} // namespace
} // namespace zel::gui
