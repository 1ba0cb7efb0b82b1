#include "gui/app/IconPixels.h"

#include <span>

namespace zel::gui {

QImage DecodedPicture(const QString& file) {
    for (const TPicturePixels& picture : std::span(BundledPicturePixels, BundledPictureCount))
        if (file == QLatin1String(picture.File))
            return QImage(picture.Bits, picture.Width, picture.Height, picture.BytesPerLine,
                          static_cast<QImage::Format>(picture.Format));
    return {};
}

} // namespace zel::gui
