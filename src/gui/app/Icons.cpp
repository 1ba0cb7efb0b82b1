#include "gui/app/Icons.h"

#include <QFile>
#include <QIconEngine>
#include <QList>
#include <QPixmap>
#include <QString>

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

// The bundled pictures of one icon: square PNG files of known sizes, each read when a
// picture of its size is first asked for. An icon the desktop's theme replaces, or one that
// is never drawn (the offscreen platform's window icon), decodes nothing, and a tool button
// decodes only the size it shows. The choice of file is the one Qt's own engine for picture
// files makes (the smallest picture at least as large as asked, else the largest, scaled
// down to fit); the picture itself comes from such an engine holding that file.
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
        if (!single_[best]) {
            single_[best].emplace();
            single_[best]->addFile(files_[best]);
        }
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
                all_->addFile(file);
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

QIcon ToolBarIcon(std::string_view name) {
    LoadIconResources();
    const QString theme = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    return QIcon::fromTheme(
        theme, QIcon(new BundledIconEngine(":/icons/toolbar/" + theme + "-", {24, 48})));
}

} // namespace zel::gui
