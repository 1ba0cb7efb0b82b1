// The bundled pictures: a tool bar or window icon drawn from the program's resources shows
// the same sizes and pixels, in every mode, as a picture-file icon that holds the same files.
#include "gui/app/Icons.h"

#include "gui/app/ApplicationStyle.h"
#include "gui/app/IconPixels.h"

#include <QAction>
#include <QApplication>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace zel::gui {
namespace {

QIcon PictureFiles(const QString& prefix, std::initializer_list<int> sizes) {
    QIcon icon;
    for (int size : sizes)
        icon.addFile(prefix + QString::number(size) + ".png");
    return icon;
}

QImage Painted(const QIcon& icon, const QRect& rect, QIcon::Mode mode) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, rect, Qt::AlignCenter, mode);
    return image;
}

void ExpectSameIcon(const QIcon& shown, const QIcon& files, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(shown.isNull(), files.isNull());
    const auto modes = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (QIcon::Mode mode : modes)
        for (QIcon::State state : {QIcon::Off, QIcon::On})
            EXPECT_EQ(shown.availableSizes(mode, state), files.availableSizes(mode, state));
    const auto sizes = {QSize(8, 8),     QSize(16, 16), QSize(23, 23), QSize(24, 24),
                        QSize(25, 25),   QSize(32, 32), QSize(48, 48), QSize(64, 64),
                        QSize(300, 300), QSize(24, 16), QSize(16, 48)};
    for (QIcon::Mode mode : modes)
        for (const QSize& size : sizes) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         " mode " + std::to_string(mode));
            EXPECT_EQ(shown.actualSize(size, mode), files.actualSize(size, mode));
            EXPECT_EQ(shown.pixmap(size, mode).toImage(), files.pixmap(size, mode).toImage());
            const QPixmap sharp = shown.pixmap(size, 2.0, mode);
            const QPixmap reference = files.pixmap(size, 2.0, mode);
            EXPECT_EQ(sharp.toImage(), reference.toImage());
            EXPECT_EQ(sharp.devicePixelRatio(), reference.devicePixelRatio());
        }
    for (const QRect& rect : {QRect(2, 2, 24, 24), QRect(0, 0, 40, 40), QRect(5, 1, 12, 30)})
        EXPECT_EQ(Painted(shown, rect, QIcon::Normal), Painted(files, rect, QIcon::Normal));
    EXPECT_EQ(Painted(shown, QRect(2, 2, 24, 24), QIcon::Disabled),
              Painted(files, QRect(2, 2, 24, 24), QIcon::Disabled));
}

TEST(BundledIcons, ShowWhatThePictureFilesShow) {
    LoadIconResources();
    QStringList names;
    for (const QString& file : QDir(":/icons/toolbar").entryList({"*-24.png"}))
        names << file.chopped(static_cast<qsizetype>(sizeof("-24.png") - 1));
    ASSERT_FALSE(names.empty());
    for (const QString& name : names) {
        const QIcon shown = ToolBarIcon(name.toStdString());
        if (!shown.name().isEmpty())
            continue; // the desktop's icon theme has its own picture
        ExpectSameIcon(shown, PictureFiles(":/icons/toolbar/" + name + "-", {24, 48}),
                       name.toStdString());
    }
    const QIcon application = ApplicationIcon();
    if (application.name().isEmpty())
        ExpectSameIcon(application, PictureFiles(":/icons/zel-isp-", {32, 64, 256}), "application");
    // A name without bundled pictures is no icon at all, as a picture-file icon of no file is.
    ExpectSameIcon(ToolBarIcon("no-such-picture"),
                   PictureFiles(":/icons/toolbar/no-such-picture-", {24, 48}), "missing");
}

// A bundled icon hands out, for every size, mode, state and scale, the very pictures a
// picture-file icon of the same PNG files gives: size, scale, format and every byte, asked
// once and again, and after the palette changed. It answers its sizes the same too.
void ExpectSamePictures(const QIcon& shown, const QIcon& files, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(shown.isNull(), files.isNull());
    EXPECT_EQ(shown.name(), files.name());
    const auto modes = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    const auto sizes = {QSize(8, 8),   QSize(16, 16), QSize(23, 23),   QSize(24, 24),
                        QSize(25, 25), QSize(32, 32), QSize(47, 47),   QSize(48, 48),
                        QSize(49, 49), QSize(64, 64), QSize(100, 100), QSize(256, 256),
                        QSize(24, 16), QSize(16, 48), QSize(48, 24),   QSize(0, 0)};
    for (QIcon::Mode mode : modes)
        for (QIcon::State state : {QIcon::Off, QIcon::On}) {
            EXPECT_EQ(shown.availableSizes(mode, state), files.availableSizes(mode, state));
            for (const QSize& size : sizes)
                for (qreal scale : {1.0, 2.0})
                    for (int ask = 0; ask < 2; ++ask) {
                        SCOPED_TRACE(
                            std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                            " mode " + std::to_string(mode) + " state " + std::to_string(state) +
                            " scale " + std::to_string(scale) + " ask " + std::to_string(ask));
                        EXPECT_EQ(shown.actualSize(size, mode, state),
                                  files.actualSize(size, mode, state));
                        const QPixmap got = shown.pixmap(size, scale, mode, state);
                        const QPixmap want = files.pixmap(size, scale, mode, state);
                        ASSERT_EQ(got.isNull(), want.isNull());
                        EXPECT_EQ(got.size(), want.size());
                        EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio());
                        EXPECT_EQ(got.depth(), want.depth());
                        EXPECT_EQ(got.hasAlpha(), want.hasAlpha());
                        const QImage gotImage = got.toImage();
                        const QImage wantImage = want.toImage();
                        EXPECT_EQ(gotImage.format(), wantImage.format());
                        EXPECT_EQ(gotImage, wantImage);
                    }
        }
}

TEST(BundledIcons, HandOutThePicturesOfPictureFiles) {
    LoadIconResources();
    const QPalette before = QApplication::palette();
    QPalette other = before;
    other.setColor(QPalette::Disabled, QPalette::Window, QColor(30, 90, 200));
    other.setColor(QPalette::Normal, QPalette::Highlight, QColor(200, 40, 40));
    const auto check = [](const std::string& palette) {
        for (const QString& file : QDir(":/icons/toolbar").entryList({"*-24.png"})) {
            const QString name = file.chopped(7);
            const QIcon shown = ToolBarIcon(name.toStdString());
            if (!shown.name().isEmpty())
                continue; // the desktop's icon theme has its own picture
            ExpectSamePictures(shown, PictureFiles(":/icons/toolbar/" + name + "-", {24, 48}),
                               name.toStdString() + ", " + palette);
        }
        const QIcon application = ApplicationIcon();
        if (application.name().isEmpty())
            ExpectSamePictures(application, PictureFiles(":/icons/zel-isp-", {32, 64, 256}),
                               "application, " + palette);
        ExpectSamePictures(ToolBarIcon("no-such-picture"),
                           PictureFiles(":/icons/toolbar/no-such-picture-", {24, 48}),
                           "missing, " + palette);
    };
    // One icon asked under both palettes: a picture made for the first is not given for
    // the second.
    const QIcon kept = ToolBarIcon("go-up");
    const QIcon keptFiles = PictureFiles(":/icons/toolbar/go-up-", {24, 48});
    check("the usual palette");
    ExpectSamePictures(kept, keptFiles, "kept, the usual palette");
    QApplication::setPalette(other);
    check("another palette");
    ExpectSamePictures(kept, keptFiles, "kept, another palette");
    QApplication::setPalette(before);
    ExpectSamePictures(kept, keptFiles, "kept, the usual palette again");
}

// The bundled pictures are PNG files: reading them loads no image plug-in (a reader left to
// guess asks every plug-in, loading the JPEG, GIF and ICO ones and libjpeg with them).
QString MappedFiles() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) ? QString::fromLatin1(maps.readAll()) : QString();
}

TEST(BundledIcons, AreReadWithoutImagePlugins) {
    const QString before = MappedFiles();
    if (before.isEmpty())
        GTEST_SKIP() << "no /proc/self/maps";
    if (before.contains("imageformats/"))
        GTEST_SKIP() << "an earlier test in this process loaded the plug-ins";
    LoadIconResources();
    for (const QString& file : QDir(":/icons/toolbar").entryList({"*-24.png"})) {
        const QIcon shown = ToolBarIcon(file.chopped(7).toStdString());
        if (!shown.name().isEmpty())
            GTEST_SKIP() << "the desktop's icon theme draws the tool bar";
        ASSERT_FALSE(shown.pixmap(24, 24).isNull());
        ASSERT_FALSE(shown.pixmap(48, 48, QIcon::Disabled).isNull());
    }
    const QIcon application = ApplicationIcon();
    if (!application.name().isEmpty())
        GTEST_SKIP() << "the desktop's icon theme draws the application icon";
    for (int size : {32, 64, 256})
        ASSERT_FALSE(application.pixmap(size, size).isNull());
    const QString after = MappedFiles();
    EXPECT_FALSE(after.contains("imageformats/")) << after.toStdString();
}

// Every tool bar picture was decoded when the program was built, to exactly what the PNG
// reader gives for its file: size, format, line length and every byte.
TEST(BundledIcons, DecodedWhenBuiltAsThePngReaderReadsThem) {
    LoadIconResources();
    const QStringList files = QDir(":/icons/toolbar").entryList({"*.png"});
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(BundledPictureCount, static_cast<std::size_t>(files.size()));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = ":/icons/toolbar/" + name;
        QImageReader reader(file, "png");
        const QImage read = reader.read();
        const QImage decoded = DecodedPicture(file);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.format(), read.format());
        EXPECT_EQ(decoded.bytesPerLine(), read.bytesPerLine());
        EXPECT_EQ(decoded, read);
        EXPECT_EQ(decoded.colorSpace(), read.colorSpace());
    }
    EXPECT_TRUE(DecodedPicture(":/icons/zel-isp-32.png").isNull()); // read from its file
    EXPECT_TRUE(DecodedPicture(":/icons/toolbar/no-such-picture-24.png").isNull());
}

// The premultiplied tables are the pixels a pixmap of the PNG reader's picture holds.
TEST(BundledIcons, PremultipliedAsAPixmapHoldsThem) {
    LoadIconResources();
    const QStringList files = QDir(":/icons/toolbar").entryList({"*.png"});
    ASSERT_FALSE(files.empty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = ":/icons/toolbar/" + name;
        const TPicturePixels* tables = FindPicturePixels(file);
        ASSERT_NE(tables, nullptr);
        QImageReader reader(file, "png");
        const QImage read = reader.read();
        const QImage premultiplied = PremultipliedPicture(*tables);
        ASSERT_EQ(premultiplied.isNull(), read.format() != QImage::Format_ARGB32);
        if (premultiplied.isNull())
            continue;
        const QImage held = QPixmap::fromImage(read).toImage();
        EXPECT_EQ(premultiplied.format(), held.format());
        EXPECT_EQ(premultiplied.bytesPerLine(), held.bytesPerLine());
        EXPECT_EQ(premultiplied, held);
    }
}

// The application style's extension icons are the base style's, in both directions; any
// other standard icon is the base style's own.
TEST(ApplicationStyle, ExtensionIconsShowWhatTheBaseStyleShows) {
    const ApplicationStyle style(QStyleFactory::create("fusion"));
    QStyle* base = style.baseStyle();
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_DialogOkButton, QStyle::SP_ArrowRight})
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            ExpectSameIcon(style.standardIcon(which, &option, nullptr),
                           base->standardIcon(which, &option, nullptr),
                           "icon " + std::to_string(which) + " direction " +
                               std::to_string(direction));
        }
    // Without an option, as the base style answers without one.
    ExpectSameIcon(
        style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr),
        base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, nullptr),
        "no option");
}

// A window too narrow for its tool bar and menu bar shows their extension buttons: under the
// application style they look exactly as under the style it wraps.
TEST(ApplicationStyle, NarrowWindowLooksAsUnderItsBaseStyle) {
    const QString before = QApplication::style()->name();
    const auto shot = [](QStyle* style) {
        QApplication::setStyle(style);
        QMainWindow window;
        for (int i = 0; i < 12; ++i)
            window.menuBar()->addMenu("Menu" + QString::number(i));
        QToolBar* bar = window.addToolBar("Bar");
        for (int i = 0; i < 12; ++i)
            bar->addAction("Entry" + QString::number(i));
        window.resize(160, 120);
        window.show();
        QApplication::processEvents();
        const auto* extension = bar->findChild<QWidget*>("qt_toolbar_ext_button");
        EXPECT_TRUE(extension && extension->isVisible());
        return window.grab().toImage();
    };
    const QImage plain = shot(QStyleFactory::create("fusion"));
    const QImage wrapped = shot(new ApplicationStyle(QStyleFactory::create("fusion")));
    QApplication::setStyle(before);
    EXPECT_EQ(wrapped, plain);
}

} // namespace
} // namespace zel::gui
