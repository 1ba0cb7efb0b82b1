#include "gui/app/IconPixels.h"

#include <span>

namespace zel::gui {

const TPicturePixels* FindPicturePixels(const QString& file) {
    for (const TPicturePixels& picture : std::span(BundledPicturePixels, BundledPictureCount))
        if (file == QLatin1String(picture.File))
            return &picture;
    return nullptr;
}

QImage DecodedPicture(const QString& file) {
    const TPicturePixels* picture = FindPicturePixels(file);
    return picture ? DecodedPicture(*picture) : QImage();
}

QImage DecodedPicture(const TPicturePixels& picture) {
    return QImage(picture.Bits, picture.Width, picture.Height, picture.BytesPerLine,
                  static_cast<QImage::Format>(picture.Format));
}

QImage PremultipliedPicture(const TPicturePixels& picture) {
    if (!picture.Premultiplied)
        return {};
    return QImage(picture.Premultiplied, picture.Width, picture.Height, picture.BytesPerLine,
                  QImage::Format_ARGB32_Premultiplied);
}

} // namespace zel::gui
