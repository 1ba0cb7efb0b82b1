#pragma once
// A label of text that lays its text out once for both of its size hints. QLabel lays the text out
// three times (at its own width, at the widest and at none) for minimumSizeHint; a text that cannot
// wrap has the same size at every width, so one layout answers all three. Every other kind of label
// (word wrap, rich or selectable text, mnemonics, pictures, movies) is answered by QLabel itself.

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>

namespace zel::gui {

class TextLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // fontMetrics().elidedText(text(), mode, width): without a layout of its own when the text's
    // one line, as measured for the size hints, fits in width whole.
    QString ElidedText(Qt::TextElideMode mode, int width) const;

protected:
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Whether the one-layout answer is QLabel's own for the present contents.
    bool OneLayoutAnswers() const;
    QSize OneLayoutSize() const;

    // Everything the size and the choice of answer depend on, as it stood when they were found.
    struct TKey {
        QString Text;
        bool WordWrap = false;
        Qt::TextFormat Format = Qt::AutoText;
        Qt::TextInteractionFlags Interaction;
        QFont Font;
        Qt::Alignment Alignment;
        int Margin = 0;
        int Indent = 0;
        int FrameWidth = 0;
        QMargins Contents;
        QSize Minimum;
        bool operator==(const TKey&) const = default;
    };
    TKey Key() const;

    mutable bool valid_ = false;
    mutable TKey key_;
    mutable bool answers_ = false;
    mutable QSize size_;
    mutable int textWidth_ = 0; // the text's box, rounded out to whole pixels
};

} // namespace zel::gui
