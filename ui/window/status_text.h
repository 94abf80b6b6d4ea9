#pragma once

#include <QFrame>
#include <QRawFont>
#include <QString>
#include <QVarLengthArray>
#include <array>
#include <map>

// The status bar's text part: a sunken panel of fixed size with one left-aligned line. It
// paints its own background, so a new text repaints this part alone, where a label would
// ask the status bar to lay out and repaint all its parts on every pointer move. A new text
// repaints only the boxes of the glyphs that differ from the old text's, with glyphs measured
// once per character and size, and the frame only where a repaint reaches it. Where the text does not
// fit the part at the desktop's font size, it is drawn smaller; it is never cut.
class StatusText : public QFrame {
    Q_OBJECT
public:
    explicit StatusText(QWidget* parent);

    const QString& text() const { return text_; }
    void setText(const QString& text);

    // The pixel size the text is drawn at.
    int shownPixelSize() const;

    // Measures the font at the size the grid's texts are shown at and renders each character
    // they are made of, off screen, so that the first move over the canvas does neither.
    void prepareForGrid();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One size of the font, with what placing a line of text needs of each printable ASCII
    // character: other characters are measured as they come.
    static constexpr int kFirstTabled = 0x20;
    static constexpr int kTabled = 0x7f - kFirstTabled;
    struct Glyphs {
        QFont font;
        QRawFont raw;
        int pixelSize = 0;
        qreal ascent = 0;
        qreal height = 0;
        qreal indent = 0;
        std::array<quint32, kTabled> indexes{};
        std::array<qreal, kTabled> advances{};
        std::array<QRectF, kTabled> inks{};  // from the pen position on the baseline
    };

    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        QRectF ink;  // from the pen position on the baseline
    };

    // A glyph of the shown text where it is drawn, and what it covers with a pixel to spare
    // for antialiasing.
    struct Placed {
        quint32 index = 0;
        QPointF pen;
        QRect box;
    };

    static Glyph glyphOf(const Glyphs& glyphs, QChar ch);
    template <typename Visit>
    void forEachGlyph(Visit visit) const;
    void drawGlyphs(QPainter& painter, const QRect& painted) const;
    const Glyphs& glyphsAt(int pixelSize);
    const Glyphs& glyphsFitting(const QString& text);
    bool fits(const Glyphs& glyphs, const QString& text) const;
    qreal widthOf(const Glyphs& glyphs, const QString& text) const;
    void layOut();
    QRect changedSince(const QVarLengthArray<Placed, 16>& before, bool sameSize) const;
    void forgetGlyphs();

    QString text_;
    std::map<int, Glyphs> sizes_;  // by pixel size
    int fittingPixelSize_ = 0;     // the largest size at which any text on the grid fits; 0 until known
    const Glyphs* shown_ = nullptr;
    QVarLengthArray<Placed, 16> placed_;  // a new text repaints only the glyphs that differ
};
