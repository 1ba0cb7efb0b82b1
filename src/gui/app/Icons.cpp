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
#include <QStringBuilder>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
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

// A tool bar picture from its tables. A raster pixmap of a picture with alpha holds its pixels
// premultiplied: made from the premultiplied table, it shares the table and needs no
// conversion. Where a pixmap would hold the picture in another form, it is made from the PNG
// reader's pixels, as for any picture.
QPixmap FromTables(const TPicturePixels& tables) {
    if (const QImage premultiplied = PremultipliedPicture(tables); !premultiplied.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(premultiplied);
        if (pixmap.toImage().format() == QImage::Format_ARGB32_Premultiplied)
            return pixmap;
    }
    return QPixmap::fromImage(DecodedPicture(tables));
}

// An icon engine for picture files holding this one picture, as QIcon::addFile makes it.
QIcon PictureIcon(const QPixmap& picture) {
    QIcon icon;
    icon.addPixmap(picture);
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
// is never drawn (the offscreen platform's window icon), decodes nothing and does not even
// look for its files, and a tool button decodes only the size it shows. The choice of file is
// the one Qt's own engine for picture files makes (the smallest picture at least as large as
// asked, else the largest, scaled down to fit). A picture that fits is handed out as it is,
// in another mode as the application style makes it, once per palette, as that engine does;
// one to be scaled comes from such an engine holding that file's picture. A picture larger
// than KeptSide is made as that engine makes it and not kept.
class BundledIconEngine final : public QIconEngine {
public:
    // The files are named prefix, size, ".png".
    BundledIconEngine(const QString& prefix, std::initializer_list<int> sizes)
        : prefix_(prefix), wanted_(sizes) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (Pictures().empty())
            return {};
        QSize best = pictures_[Best(size)].Size;
        if (best.width() > size.width() || best.height() > size.height())
            best.scale(size, Qt::KeepAspectRatio);
        return best;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (Pictures().empty())
            return {};
        const std::size_t best = Best(size);
        Picture& picture = pictures_[best];
        if (picture.Size.width() > KeptSide)
            return Uncached(best, size, mode);
        const QPixmap& normal = Read(picture);
        // A picture that fits needs neither that engine's search nor its cache. Its other
        // modes are the style's, which only a widget application has.
        if (!normal.isNull() && normal.width() <= size.width() &&
            normal.height() <= size.height() && mode >= QIcon::Normal && mode <= QIcon::Selected &&
            qobject_cast<QApplication*>(QCoreApplication::instance()))
            return Fitting(picture, mode);
        if (!picture.Single)
            picture.Single = PictureIcon(normal);
        return picture.Single->pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state); // as the file engine does: the pixels asked for
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        if (!all_) {
            all_.emplace();
            for (Picture& picture : Pictures())
                all_->addPixmap(picture.Size.width() <= KeptSide ? Read(picture)
                                                                 : ReadPicture(picture.File));
        }
        all_->paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const Picture& picture : Pictures())
                sizes.push_back(picture.Size);
        return sizes;
    }
    // Never null, as an icon given picture files is not, even when none of them is there.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("BundledIconEngine"); }
    QIconEngine* clone() const override { return new BundledIconEngine(*this); }

private:
    BundledIconEngine(const BundledIconEngine&) = default;

    struct Picture {
        QString File;
        QSize Size;
        const TPicturePixels* Tables;  // its tables, for a tool bar picture
        std::optional<QPixmap> Normal; // the file's picture, once read
        std::optional<QIcon> Single;   // an engine for this file alone, for a scaled picture
        // Other modes (Disabled, Active, Selected), each as made for the palette of that key.
        std::array<std::optional<std::pair<qint64, QPixmap>>, 3> Made;
    };

    // The pictures there are, looked for when first needed: a tool bar picture has a table,
    // any other is looked up among the resources.
    std::vector<Picture>& Pictures() {
        if (!looked_) {
            looked_ = true;
            for (int size : wanted_) {
                QString file = prefix_ % QString::number(size) % QLatin1String(".png");
                const TPicturePixels* tables = FindPicturePixels(file);
                if (tables || QFile::exists(file))
                    pictures_.push_back({std::move(file), QSize(size, size), tables, {}, {}, {}});
            }
        }
        return pictures_;
    }

    // The picture of that file, read when first needed.
    static const QPixmap& Read(Picture& picture) {
        if (!picture.Normal)
            picture.Normal =
                picture.Tables ? FromTables(*picture.Tables) : ReadPicture(picture.File);
        return *picture.Normal;
    }

    // A picture handed out at its own size, in the mode asked for.
    static QPixmap Fitting(Picture& picture, QIcon::Mode mode) {
        if (mode == QIcon::Normal)
            return *picture.Normal;
        auto& made = picture.Made[static_cast<std::size_t>(mode) - 1];
        const qint64 palette = QGuiApplication::palette().cacheKey();
        if (!made || made->first != palette)
            made.emplace(palette, InMode(*picture.Normal, mode));
        return made->second;
    }

    // A large picture at the size asked for (scaled down to fit, never up), not kept.
    QPixmap Uncached(std::size_t index, const QSize& size, QIcon::Mode mode) const {
        QPixmap picture = ReadPicture(pictures_[index].File);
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
        for (std::size_t i = 1; i < pictures_.size(); ++i) {
            const int a = area(pictures_[i].Size);
            const int b = area(pictures_[best].Size);
            if ((std::min(a, b) >= wanted ? std::min(a, b) : std::max(a, b)) == a)
                best = i;
        }
        return best;
    }

    QString prefix_;
    std::vector<int> wanted_;
    bool looked_ = false;
    std::vector<Picture> pictures_;
    std::optional<QIcon> all_; // every file, for painting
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
        theme, QIcon(new BundledIconEngine(
                   QLatin1String(":/icons/toolbar/") % theme % QLatin1Char('-'), {24, 48})));
}

} // namespace zel::gui
