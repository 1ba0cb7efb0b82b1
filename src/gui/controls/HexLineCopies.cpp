#include "gui/controls/HexLineCopies.h"

#include "base/Floor.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace zel::gui {

namespace {

bool Whole(qreal v) {
    return v == Floor(v);
}

bool SameAcross(const THexText& a, const THexText& b) {
    return a.X == b.X && a.Width == b.Width && a.Colour == b.Colour && a.Back == b.Back &&
           a.Cells == b.Cells;
}

} // namespace

bool HexLineRest::SameAs(const HexLineRest& other) const {
    if (Texts.size() != other.Texts.size() || Texts.empty() || From != other.From)
        return false;
    const THexText& first = Texts.front();
    const THexText& otherFirst = other.Texts.front();
    if (!SameAcross(first, otherFirst) || (From > 0 && Pen != other.Pen) ||
        std::string_view(first.Text).substr(std::min(From, first.Text.size())) !=
            std::string_view(otherFirst.Text).substr(std::min(From, otherFirst.Text.size())))
        return false;
    return std::equal(
        Texts.begin() + 1, Texts.end(), other.Texts.begin() + 1,
        [](const THexText& a, const THexText& b) { return SameAcross(a, b) && a.Text == b.Text; });
}

HexLineCopies::HexLineCopies(QPainter& p, const QRegion& painted, const QRect& client,
                             int lineHeight, bool opaqueBack)
    : client_(client), lineHeight_(lineHeight) {
    QPaintEngine* engine = p.paintEngine();
    if (!opaqueBack || lineHeight <= 0 || !engine || engine->type() != QPaintEngine::Raster)
        return;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    auto* image = static_cast<QImage*>(device);
    // The painter writes into this image's pixels: a shared one would be copied on write.
    if (image->isNull() || image->depth() < 8 || image->depth() % 8 != 0 || !image->isDetached())
        return;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() < 1 || !Whole(t.m11()) ||
        !Whole(t.dx()) || !Whole(t.dy()))
        return;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0)
        return;
    scale_ = static_cast<int>(t.m11());
    offset_ = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    image_ = image;
    for (const QRect& r : painted& client)
        painted_ += ToDevice(r) & image->rect();
}

QRect HexLineCopies::ToDevice(const QRect& r) const {
    return {r.x() * scale_ + offset_.x(), r.y() * scale_ + offset_.y(), r.width() * scale_,
            r.height() * scale_};
}

bool HexLineCopies::InRows(const QRectF& ink) const {
    return ink.isEmpty() || (ink.top() >= top_ && ink.bottom() <= top_ + lineHeight_);
}

bool HexLineCopies::Clean(const QRect& part) const {
    return std::none_of(strays_.begin(), strays_.end(),
                        [&](const QRectF& ink) { return ink.intersects(QRectF(part)); });
}

void HexLineCopies::Line(int top) {
    if (anyLine_ && top <= top_)
        stopped_ = true;
    top_ = top;
    anyLine_ = true;
}

void HexLineCopies::Drawn(const QRectF& ink) {
    if (!InRows(ink))
        strays_.push_back(ink);
}

bool HexLineCopies::Copy(const HexLineRest& rest, const QRectF& headInk) {
    if (!Active() || rest.Texts.empty() || !InRows(headInk))
        return false;
    const auto source = std::find_if(sources_.begin(), sources_.end(),
                                     [&](const Source& s) { return s.Rest.SameAs(rest); });
    if (source == sources_.end())
        return false;
    // The columns copied: right of both heads' ink, and holding all of the rest's.
    qreal headRight = source->HeadRight;
    if (!headInk.isEmpty())
        headRight = std::max(headRight, headInk.right());
    const int left = std::max(client_.left(), static_cast<int>(std::ceil(headRight)));
    if (left > Floor(source->RestLeft))
        return false;
    const QRect from(left, source->Top, client_.right() + 1 - left, lineHeight_);
    const QRect to(left, top_, from.width(), lineHeight_);
    if (from.isEmpty() || !Clean(from) || !Clean(to))
        return false;
    // The source's pixels are this paint's own only where it was painted.
    const QRect fromDevice = ToDevice(from);
    if (!QRegion(fromDevice).subtracted(painted_).isEmpty())
        return false;
    const int shift = fromDevice.y() - ToDevice(to).y();
    const auto bytes = static_cast<std::size_t>(image_->depth() / 8);
    for (const QRect& r : painted_& ToDevice(to)) {
        const auto x = static_cast<std::size_t>(r.x()) * bytes;
        const auto width = static_cast<std::size_t>(r.width()) * bytes;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(image_->scanLine(y) + x, image_->constScanLine(y + shift) + x, width);
    }
    ++copies_;
    return true;
}

void HexLineCopies::Offer(const HexLineRest& rest, const QRectF& headInk, const QRectF& restInk) {
    if (!Active() || rest.Texts.empty() || restInk.isEmpty() || !InRows(headInk) ||
        !InRows(restInk))
        return;
    const qreal headRight = headInk.isEmpty() ? client_.left() : headInk.right();
    if (headRight > restInk.left())
        return;
    if (std::any_of(sources_.begin(), sources_.end(),
                    [&](const Source& s) { return s.Rest.SameAs(rest); }))
        return;
    sources_.push_back({rest, top_, headRight, restInk.left()});
}

} // namespace zel::gui
