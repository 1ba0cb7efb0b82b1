#include "gui/app/Icons.h"

#include "gui/app/IconPixels.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// Outside any namespace, as Qt's resource initialiser must be named.
static void InitIconsResource() {
    Q_INIT_RESOURCE(icons);
}

namespace zel::gui {

namespace {

// The largest picture kept once decoded: what tool buttons and title bars show. A larger one
// (the 256 px application picture, asked for when a window is shown, for the desktop's task
// switcher) is decoded each time it is asked for, and 256 KiB are not held for a second ask.
constexpr int KeptSide = 64;

// A bundled picture, read as the PNG it is. A reader left to guess the format asks every
// image plug-in first, which loads them all (and libjpeg) for pictures that are all PNG.
QPixmap ReadPicture(const QString& file) {
    // A tool bar picture was decoded when the program was built.
    if (const QImage decoded = DecodedPicture(file); !decoded.isNull())
        return QPixmap::fromImage(decoded);
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// An icon engine for picture files holding this one picture, as QIcon::addFile makes it.
QIcon PictureIcon(const QString& file) {
    QIcon icon;
    icon.addPixmap(ReadPicture(file));
    return icon;
}

// The picture of another mode made from a normal one, as Qt's engine for picture files makes
// it: the application style's.
QPixmap InMode(const QPixmap& normal, QIcon::Mode mode) {
    if (mode == QIcon::Normal || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return normal;
    QStyleOption option(0);
    option.palette = QGuiApplication::palette();
    const QPixmap made = QApplication::style()->generatedIconPixmap(mode, normal, &option);
    return made.isNull() ? normal : made;
}

// The bundled pictures of one icon: square PNG files of known sizes, each read when a
// picture of its size is first asked for. An icon the desktop's theme replaces, or one that
// is never drawn (the offscreen platform's window icon), decodes nothing, and a tool button
// decodes only the size it shows. The choice of file is the one Qt's own engine for picture
// files makes (the smallest picture at least as large as asked, else the largest, scaled
// down to fit); the picture itself comes from such an engine holding that file's picture,
// or, for a picture larger than KeptSide, is made as that engine makes it and not kept.
class BundledIconEngine final : public QIconEngine {
public:
    // The files are named prefix, size, ".png".
    BundledIconEngine(const QString& prefix, std::initializer_list<int> sizes) {
        for (int size : sizes) {
            const QString file = prefix + QString::number(size) + QStringLiteral(".png");
            if (QFile::exists(file)) {
                files_.push_back(file);
                sizes_.push_back(QSize(size, size));
            }
        }
        single_.resize(files_.size());
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (sizes_.isEmpty())
            return {};
        QSize best = sizes_[static_cast<qsizetype>(Best(size))];
        if (best.width() > size.width() || best.height() > size.height())
            best.scale(size, Qt::KeepAspectRatio);
        return best;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (sizes_.isEmpty())
            return {};
        const std::size_t best = Best(size);
        if (sizes_[static_cast<qsizetype>(best)].width() > KeptSide)
            return Uncached(best, size, mode);
        if (!single_[best])
            single_[best] = PictureIcon(files_[best]);
        return single_[best]->pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state); // as the file engine does: the pixels asked for
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        if (!all_) {
            all_.emplace();
            for (const QString& file : std::as_const(files_))
                all_->addPixmap(ReadPicture(file));
        }
        all_->paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return mode == QIcon::Normal && state == QIcon::Off ? sizes_ : QList<QSize>{};
    }
    // Never null, as an icon given picture files is not, even when none of them is there.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("BundledIconEngine"); }
    QIconEngine* clone() const override { return new BundledIconEngine(*this); }

private:
    BundledIconEngine(const BundledIconEngine&) = default;

    // A large picture at the size asked for (scaled down to fit, never up), not kept.
    QPixmap Uncached(std::size_t index, const QSize& size, QIcon::Mode mode) const {
        QPixmap picture = ReadPicture(files_[index]);
        QSize fit = picture.size();
        if (!fit.isNull() && (fit.width() > size.width() || fit.height() > size.height()))
            fit.scale(size, Qt::KeepAspectRatio);
        if (picture.size() != fit)
            picture = picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return InMode(picture, mode);
    }

    // The index of the picture the file engine would take for that size.
    std::size_t Best(const QSize& size) const {
        const auto area = [](const QSize& s) { return s.width() * s.height(); };
        const int wanted = area(size);
        std::size_t best = 0;
        for (std::size_t i = 1; i < files_.size(); ++i) {
            const int a = area(sizes_[static_cast<qsizetype>(i)]);
            const int b = area(sizes_[static_cast<qsizetype>(best)]);
            if ((std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b)) == a)
                best = i;
        }
        return best;
    }

    std::vector<QString> files_;
    QList<QSize> sizes_;
    std::vector<std::optional<QIcon>> single_; // one file each, as they are needed
    std::optional<QIcon> all_;                 // every file, for painting
};

// A standard icon of a style, asked of that style when it is first drawn or measured. Qt's
// styles decode every size of a standard icon when it is made, and a tool bar makes its
// extension button's icon even when the button never shows.
class StyleIconEngine final : public QIconEngine {
public:
    StyleIconEngine(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option)
        : style_(style), which_(which) {
        if (option)
            option_.emplace(*option);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return Icon().pixmap(size, 1.0, mode,
                             state); // as the style's own icon: the pixels asked for
    }
    // As the style's picture-file icon paints: its picture for the rectangle's size in
    // device pixels, drawn into the rectangle.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * scale, mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("StyleIconEngine"); }
    QIconEngine* clone() const override { return new StyleIconEngine(*this); }

private:
    StyleIconEngine(const StyleIconEngine&) = default;

    const QIcon& Icon() {
        if (!icon_)
            icon_ = style_ ? style_->standardIcon(which_, option_ ? &*option_ : nullptr) : QIcon();
        return *icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QStyleOption> option_; // as the icon was asked for
    std::optional<QIcon> icon_;
};

} // namespace

void LoadIconResources() {
    static const bool loaded = (InitIconsResource(), true);
    (void)loaded;
}

QIcon ApplicationIcon() {
    LoadIconResources();
    return QIcon::fromTheme("org.zelisp.ZelIsp",
                            QIcon(new BundledIconEngine(":/icons/zel-isp-", {32, 64, 256})));
}

QIcon StandardIconWhenDrawn(QStyle* style, QStyle::StandardPixmap which,
                            const QStyleOption* option) {
    return QIcon(new StyleIconEngine(style, which, option));
}

QIcon ToolBarIcon(std::string_view name) {
    LoadIconResources();
    const QString theme = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return QIcon::fromTheme(
        theme, QIcon(new BundledIconEngine(":/icons/toolbar/" + theme + "-", {24, 48})));
}

} // namespace zel::gui
