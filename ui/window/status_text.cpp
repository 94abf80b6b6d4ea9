#include "ui/window/status_text.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/desktop/application.h"
#include "ui/window/accessible_controls.h"

namespace {

// The longest text the pointer on the grid gives. The size chosen for it stays while the
// pointer moves over the grid; digits share one width in the fonts desktops use, and any
// wider text is fitted on its own.
const QString kLongestOnGrid = QStringLiteral("31:23(71)");

// What the texts on the grid are made of.
const QString kGridCharacters = QStringLiteral("0123456789:()");

// Pen positions fall on any 64th of a device pixel; the toolkit renders a glyph once for each
// of the fewer subpixel offsets it tells apart, so every 64th reaches each of them.
constexpr int kPenFractions = 64;

}  // namespace

StatusText::StatusText(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusText::setText(const QString& text)
{
    if (text == text_)
        return;
    const QString previous = std::exchange(text_, text);
    const QVarLengthArray<Placed, 16> before = placed_;
    const Glyphs* const sizeBefore = shown_;
    layOut();
    // The text's box alone, under a fractional factor, could keep old glyphs at its edges.
    if (toolkitFactorIsFractional())
        update();
    else
        update(changedSince(before, shown_ == sizeBefore));
    // A screen reader reads the text as the part's name and as its text.
    announceNameChange(this);
    announceTextChange(this, previous, text_);
}

void StatusText::prepareForGrid()
{
    const Glyphs& glyphs = glyphsFitting(kLongestOnGrid);
    const qreal ratio = devicePixelRatioF();
    const QList<quint32> characters = glyphs.raw.glyphIndexesForString(kGridCharacters);
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (int fraction = 0; fraction < kPenFractions; ++fraction) {
        const QPointF pen((1 + qreal(fraction) / kPenFractions) / ratio, glyphs.ascent);
        for (const quint32 index : characters) {
            indexes.append(index);
            positions.append(pen);
        }
    }
    QGlyphRun run;
    run.setRawFont(glyphs.raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    // In the format and at the ratio the window is painted in, so the same renderings are kept.
    QImage scratch(QSize(1 + 2 * glyphs.pixelSize, 1 + 2 * glyphs.pixelSize) * ratio, QImage::Format_RGB32);
    scratch.setDevicePixelRatio(ratio);
    QPainter painter(&scratch);
    painter.drawGlyphRun(QPointF(), run);
}

int StatusText::shownPixelSize() const { return shown_ ? shown_->pixelSize : QFontInfo(font()).pixelSize(); }

void StatusText::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.fillRect(inside, palette().window());
    drawGlyphs(painter, event->rect());
    if (!inside.contains(event->rect()))
        drawFrame(&painter);
}

void StatusText::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        forgetGlyphs();
        update();
    }
}

void StatusText::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    forgetGlyphs();
}

void StatusText::forgetGlyphs()
{
    shown_ = nullptr;
    sizes_.clear();
    fittingPixelSize_ = 0;
    layOut();
}

const StatusText::Glyphs& StatusText::glyphsAt(int pixelSize)
{
    const auto found = sizes_.find(pixelSize);
    if (found != sizes_.end())
        return found->second;
    Glyphs& glyphs = sizes_[pixelSize];
    glyphs.font = font();
    // The desktop's own size keeps the font exactly as set; only a smaller one is made.
    if (QFontInfo(glyphs.font).pixelSize() != pixelSize)
        glyphs.font.setPixelSize(pixelSize);
    glyphs.raw = QRawFont::fromFont(glyphs.font);
    glyphs.pixelSize = pixelSize;
    const QFontMetricsF metrics(glyphs.font);
    glyphs.ascent = metrics.ascent();
    glyphs.height = metrics.height();
    // Half an x, as a framed label indents its text.
    glyphs.indent = QFontMetrics(glyphs.font).horizontalAdvance(QLatin1Char('x')) / 2;
    QString tabled(kTabled, Qt::Uninitialized);
    for (int i = 0; i < kTabled; ++i)
        tabled[i] = QChar(kFirstTabled + i);
    const QList<quint32> indexes = glyphs.raw.glyphIndexesForString(tabled);
    for (int i = 0; i < kTabled && i < indexes.size(); ++i) {
        glyphs.indexes[i] = indexes[i];
        glyphs.advances[i] = metrics.horizontalAdvance(tabled[i]);
        glyphs.inks[i] = metrics.boundingRect(tabled[i]);
    }
    return glyphs;
}

qreal StatusText::widthOf(const Glyphs& glyphs, const QString& text) const
{
    qreal width = 0;
    for (const QChar ch : text) {
        const int tabled = ch.unicode() - kFirstTabled;
        width += tabled >= 0 && tabled < kTabled ? glyphs.advances[tabled]
                                                  : QFontMetricsF(glyphs.font).horizontalAdvance(ch);
    }
    return width;
}

bool StatusText::fits(const Glyphs& glyphs, const QString& text) const
{
    const QRect inside = contentsRect();
    return glyphs.height <= inside.height() && glyphs.indent + widthOf(glyphs, text) <= inside.width();
}

// The largest size no larger than the desktop's at which the text fits, first for the
// longest text on the grid and then for this one.
const StatusText::Glyphs& StatusText::glyphsFitting(const QString& text)
{
    const auto largestFitting = [this](int size, const QString& sample) {
        const Glyphs* glyphs = &glyphsAt(size);
        if (fits(*glyphs, sample))
            return size;
        // A first guess in proportion, then down a pixel at a time.
        const QRect inside = contentsRect();
        const qreal scale = std::min(inside.height() / glyphs->height,
                                     (inside.width() - glyphs->indent) / std::max(1.0, widthOf(*glyphs, sample)));
        size = std::clamp(int(std::floor(size * scale)), 1, size - 1);
        while (size > 1 && !fits(glyphsAt(size), sample))
            --size;
        return size;
    };
    if (fittingPixelSize_ == 0)
        fittingPixelSize_ = largestFitting(QFontInfo(font()).pixelSize(), kLongestOnGrid);
    return glyphsAt(largestFitting(fittingPixelSize_, text));
}

StatusText::Glyph StatusText::glyphOf(const Glyphs& glyphs, QChar ch)
{
    const int tabled = ch.unicode() - kFirstTabled;
    if (tabled >= 0 && tabled < kTabled)
        return {glyphs.indexes[tabled], glyphs.advances[tabled], glyphs.inks[tabled]};
    const QFontMetricsF metrics(glyphs.font);
    return {glyphs.raw.glyphIndexesForString(QString(ch)).value(0), metrics.horizontalAdvance(ch),
            metrics.boundingRect(ch)};
}

// Calls visit(glyph, pen position) for each character of the text, placed as a left-aligned,
// vertically centred line would have them, so the part looks as a whole line drawn by the
// toolkit does.
template <typename Visit>
void StatusText::forEachGlyph(Visit visit) const
{
    const QRect inside = contentsRect();
    const qreal baseline = inside.top() + (inside.height() - shown_->height) / 2 + shown_->ascent;
    qreal x = inside.left() + shown_->indent;
    for (const QChar ch : text_) {
        const Glyph glyph = glyphOf(*shown_, ch);
        visit(glyph, QPointF(x, baseline));
        x += glyph.advance;
    }
}

// Where each glyph goes and what it covers; the glyphs are drawn only when the part is
// painted, once per display frame however often the text changes.
void StatusText::layOut()
{
    placed_.clear();
    if (text_.isEmpty())
        return;
    shown_ = &glyphsFitting(text_);
    forEachGlyph([this](const Glyph& glyph, QPointF pen) {
        // Rounded out, and a pixel more on each side for the glyph's antialiased edges.
        const QRect box =
            glyph.ink.isEmpty() ? QRect() : glyph.ink.translated(pen).toAlignedRect().adjusted(-1, -1, 1, 1);
        placed_.append({glyph.index, pen, box});
    });
}

// The box round the glyphs of the old text and the new one that are not the same glyph at
// the same place: a digit that changes in place repaints that digit alone. One rectangle:
// marking a region of several for each text costs more than the glyphs it would spare.
QRect StatusText::changedSince(const QVarLengthArray<Placed, 16>& before, bool sameSize) const
{
    QRect changed;
    const qsizetype count = std::max(before.size(), placed_.size());
    for (qsizetype i = 0; i < count; ++i) {
        const bool inBoth = i < before.size() && i < placed_.size();
        if (sameSize && inBoth && before[i].index == placed_[i].index && before[i].pen == placed_[i].pen)
            continue;
        if (i < before.size())
            changed |= before[i].box;
        if (i < placed_.size())
            changed |= placed_[i].box;
    }
    return changed & contentsRect();
}

// The glyphs that reach into the part of the panel being painted: the others would leave
// every pixel of it as it is.
void StatusText::drawGlyphs(QPainter& painter, const QRect& painted) const
{
    QVarLengthArray<quint32, 16> indexes;
    QVarLengthArray<QPointF, 16> positions;
    for (const Placed& glyph : placed_) {
        if (glyph.box.intersects(painted)) {
            indexes.append(glyph.index);
            positions.append(glyph.pen);
        }
    }
    if (indexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(shown_->raw);
    run.setRawData(indexes.constData(), positions.constData(), int(indexes.size()));
    painter.drawGlyphRun(QPointF(), run);
}
