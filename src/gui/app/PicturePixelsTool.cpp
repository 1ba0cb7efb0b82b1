// zel-picture-pixels: writes the tool bar's PNG pictures as C++ tables of the pixels Qt's PNG
// reader gives for them, and of a picture with alpha also those pixels premultiplied, as a
// raster pixmap holds them, for IconPixels.h. Run when the program is built.
//   zel-picture-pixels OUT.cpp PREFIX FILE.png...
// Each picture is named PREFIX plus its file name, as the resource system names it. A picture
// the reader gives more than pixels for (a colour space, texts) is left out: the program then
// reads its PNG file. What the window does not read at its start goes to a section of its
// own, which the linker puts after the program's other read-only data: the larger pictures
// of a name (NAME-48.png beside NAME-24.png, for a scale factor above 1), and the reader's
// pixels of a picture that has premultiplied ones. Interleaved with the tables drawn at the
// start, they made every page of the tables resident.
#include <QColorSpace>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zel-picture-pixels OUT.cpp PREFIX FILE.png...\n");
        return 2;
    }
    struct Picture {
        std::string Name;
        QString Stem; // the file name without its size
        QImage Image;
    };
    std::vector<Picture> pictures;
    std::map<QString, int> smallest; // the narrowest picture of each stem
    for (int i = 3; i < argc; ++i) {
        QImageReader reader(QString::fromLocal8Bit(argv[i]), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "zel-picture-pixels: cannot read %s\n", argv[i]);
            return 1;
        }
        if (image.colorSpace().isValid() || !image.textKeys().isEmpty() || image.colorCount() != 0)
            continue;
        const QString file = QFileInfo(QString::fromLocal8Bit(argv[i])).fileName();
        const QString stem = file.section(QLatin1Char('-'), 0, -2);
        const auto known = smallest.find(stem);
        if (known == smallest.end() || image.width() < known->second)
            smallest[stem] = image.width();
        pictures.push_back({std::string(argv[2]) + file.toStdString(), stem, image});
    }
    std::string table;
    std::string entries;
    int count = 0;
    for (const Picture& picture : pictures) {
        const std::string& name = picture.Name;
        const QImage& image = picture.Image;
        const bool larger = image.width() > smallest[picture.Stem];
        const auto write = [&](const std::string& array, const QImage& pixels, bool later) {
            table += "alignas(8) const unsigned char " + array + "[]";
            if (later)
                table += " __attribute__((section(\".zel.later_pictures\")))";
            table += " = {";
            const auto* bits = pixels.constBits();
            const qsizetype size = pixels.sizeInBytes();
            for (qsizetype b = 0; b < size; ++b) {
                if (b % 24 == 0)
                    table += "\n    ";
                table += std::to_string(bits[b]) + ",";
            }
            table += "\n};\n";
        };
        // The pixels premultiplied, as a raster pixmap of a picture with alpha holds them.
        const bool premultiplies = image.format() == QImage::Format_ARGB32;
        const std::string array = "Picture" + std::to_string(count);
        write(array, image, larger || premultiplies);
        std::string premultiplied = "nullptr";
        if (premultiplies) {
            premultiplied = "Premultiplied" + std::to_string(count);
            write(premultiplied, image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  larger);
        }
        entries += "    {\"" + name + "\", " + std::to_string(image.width()) + ", " +
                   std::to_string(image.height()) + ", " + std::to_string(image.bytesPerLine()) +
                   ", " + std::to_string(static_cast<int>(image.format())) + ", " + array + ", " +
                   premultiplied + "},\n";
        ++count;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "zel-picture-pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Made by zel-picture-pixels when the program is built; not to be edited.\n"
                 "#include \"gui/app/IconPixels.h\"\n\n"
                 "namespace zel::gui {\nnamespace {\n%s} // namespace\n\n"
                 "const TPicturePixels BundledPicturePixels[] = {\n%s    {nullptr, 0, 0, 0, 0, "
                 "nullptr, nullptr},\n};\n"
                 "const std::size_t BundledPictureCount = %d;\n\n"
                 "} // namespace zel::gui\n",
                 table.c_str(), entries.c_str(), count);
    return std::fclose(out) == 0 ? 0 : 1;
}
