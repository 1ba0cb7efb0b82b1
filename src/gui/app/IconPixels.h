#pragma once
// The tool bar's bundled pictures decoded when the program is built: the pixels Qt's PNG
// reader gives for each PNG file, so that drawing one needs no decoding.

#include <QImage>
#include <QString>

#include <cstddef>

namespace zel::gui {

struct TPicturePixels {
    const char* File; // the resource's name, ":/icons/toolbar/NAME-SIZE.png"
    int Width;
    int Height;
    int BytesPerLine;
    int Format; // a QImage::Format
    const unsigned char* Bits;
    // For a Format_ARGB32 picture, the same pixels converted to Format_ARGB32_Premultiplied,
    // the form a raster pixmap of it holds; else none.
    const unsigned char* Premultiplied;
};

// Made from the PNG files by zel-picture-pixels: BundledPictureCount pictures, then an empty
// entry.
extern const TPicturePixels BundledPicturePixels[];
extern const std::size_t BundledPictureCount;

// The table of that resource file, or none.
const TPicturePixels* FindPicturePixels(const QString& file);
// The picture of that resource file as the PNG reader gives it, sharing the program's table;
// a null image for a file the table does not hold.
QImage DecodedPicture(const QString& file);
QImage DecodedPicture(const TPicturePixels& picture);
// Its pixels premultiplied, sharing the program's table; a null image if it has none.
QImage PremultipliedPicture(const TPicturePixels& picture);

} // namespace zel::gui
