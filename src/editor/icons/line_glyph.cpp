/*
 * Draws line icons from short text commands and keeps the finished pixmaps in Qt's pixmap cache. A
 * request is first looked up by glyph, colour, size and pen width; on a miss the glyph's table row
 * is found and its parts go one after another through a single painter object. That object gathers
 * shapes in a path and paints them when the mode, the pen width or the kind of drawing changes, so
 * a final flush is needed after the last part.
 */
#include "editor/icons/line_glyph.h"

#include "editor/icons/line_glyph_table.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStringList>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qreal kGlyphGrid = 24;
constexpr qreal kPixmapScale = 2;

// Reads one glyph's commands and draws them: strokes and fills gather in one path and are drawn
// together, so crossing lines of a faded icon do not darken where they meet.
class GlyphPainter {
public:
    GlyphPainter(QPainter &painter, const QColor &color, qreal penWidth)
        : _painter(painter), _color(color), _penWidth(penWidth)
    {
    }

    // Path, mode and pen width carry over from one part to the next; only the tokens start afresh.
    // A command therefore cannot take its numbers from the following part.
    void draw(const char *commands)
    {
        _tokens = QString::fromLatin1(commands).split(u' ', Qt::SkipEmptyParts);
        _next = 0;
        while (_next < _tokens.size())
            _command();
    }

    void finish() { _flush(); }

private:
    enum class Mode { stroke, fill, strokeAndFill };

    void _command()
    {
        const QString token = _tokens[_next];
        const QChar command = token.front();
        // The first number stands right behind its command letter.
        _tokens[_next] = token.mid(1);
        // "M12" leaves "12" in place as the first number, while a bare "F" leaves nothing and is
        // stepped over.
        if (_tokens[_next].isEmpty())
            ++_next;
        switch (command.unicode()) {
        case u'M':
            _path.moveTo(_point());
            break;
        case u'L':
            _path.lineTo(_point());
            break;
        case u'Q': {
            // Read into a variable first, since C++ does not fix the order in which function
            // arguments are evaluated.
            const QPointF control = _point();
            _path.quadTo(control, _point());
            break;
        }
        case u'C': {
            const QPointF first = _point();
            const QPointF second = _point();
            _path.cubicTo(first, second, _point());
            break;
        }
        case u'A':
        case u'O': {
            const QRectF rect = _rect();
            const qreal start = _number();
            // O starts a new subpath at the beginning of the arc, whereas A joins the arc to the
            // current position with a line.
            if (command == u'O')
                _path.arcMoveTo(rect, start);
            _path.arcTo(rect, start, _number());
            break;
        }
        case u'Z':
            _path.closeSubpath();
            break;
        case u'E': {
            const QPointF centre = _point();
            const qreal rx = _number();
            _path.addEllipse(centre, rx, _number());
            break;
        }
        case u'R': {
            const QRectF rect = _rect();
            const qreal radius = _number();
            if (radius == 0)
                _path.addRect(rect);
            else
                _path.addRoundedRect(rect, radius, radius);
            break;
        }
        case u'P':
            _flush();
            _painter.setPen(_pen());
            // With round caps a point becomes a dot as wide as the pen, so W sets the size of the
            // dot.
            _painter.drawPoint(_point());
            break;
        case u'T':
            _text();
            break;
        case u'F':
            _switchTo(Mode::fill);
            break;
        case u'B':
            _switchTo(Mode::strokeAndFill);
            break;
        case u'S':
            _switchTo(Mode::stroke);
            break;
        case u'U':
            // The outline of the shapes' union, not each shape's own.
            _path.setFillRule(Qt::WindingFill);
            // Winding fill counts overlaps as inside, so simplifying merges the shapes gathered so
            // far into one outline. The flush then keeps later shapes out of the union.
            _path = _path.simplified();
            _flush();
            break;
        case u'W':
            // Lines already gathered must be painted with the old width before it changes.
            _flush();
            _penWidth = _number();
            break;
        default:
            throw std::logic_error("Unknown glyph command: " + token.toStdString());
        }
    }

    qreal _number()
    {
        if (_next >= _tokens.size())
            throw std::logic_error("A glyph command lacks a number");
        bool ok = false;
        const qreal value = _tokens[_next++].toDouble(&ok);
        if (!ok)
            throw std::logic_error("A glyph command has a bad number");
        return value;
    }
    QPointF _point()
    {
        const qreal x = _number();
        return {x, _number()};
    }
    QRectF _rect()
    {
        const QPointF origin = _point();
        const qreal width = _number();
        return {origin, QSizeF(width, _number())};
    }
    QString _word()
    {
        if (_next >= _tokens.size())
            throw std::logic_error("A glyph text lacks a word");
        return _tokens[_next++];
    }

    void _text()
    {
        // Text is painted directly, so the waiting path goes first to keep the order of the
        // commands. Bold and italic are both set each time, which lets the style "n" undo an
        // earlier "b" or "i". The text is a single word, because the parts were split at spaces.
        _flush();
        const QRectF rect = _rect();
        const int pixels = int(_number());
        const QString style = _word();
        QFont font = _painter.font();
        font.setPixelSize(pixels);
        font.setBold(style == u"b"_s);
        font.setItalic(style == u"i"_s);
        _painter.setFont(font);
        _painter.setPen(_pen());
        _painter.drawText(rect, Qt::AlignCenter, _word());
    }

    QPen _pen() const { return QPen(_color, _penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

    void _switchTo(Mode mode)
    {
        _flush();
        _mode = mode;
    }

    void _flush()
    {
        if (_path.isEmpty())
            return;
        // In the combined mode the fill comes first and the stroke lies on top of its edge.
        if (_mode != Mode::stroke)
            _painter.fillPath(_path, _color);
        if (_mode != Mode::fill)
            _painter.strokePath(_path, _pen());
        _path = QPainterPath();
    }

    QPainter &_painter;
    const QColor _color;
    qreal _penWidth;
    Mode _mode = Mode::stroke;
    QPainterPath _path;
    QStringList _tokens;
    qsizetype _next = 0;
};

// Uses the enumerator's number as the row index and checks that the row names the same glyph, so a
// misplaced row throws instead of showing the wrong icon.
const LineGlyphSource &sourceOf(LineGlyph glyph)
{
    const std::vector<LineGlyphSource> &table = lineGlyphTable();
    const auto index = std::size_t(glyph);
    if (index >= table.size() || table[index].glyph != glyph)
        throw std::logic_error("The glyph table is out of the glyphs' order");
    return table[index];
}

QPixmap drawGlyph(LineGlyph glyph, const QColor &color, int size, qreal penWidth)
{
    QPixmap pixmap(QSize(size, size) * kPixmapScale);
    pixmap.setDevicePixelRatio(kPixmapScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGlyphGrid, size / kGlyphGrid);
    GlyphPainter glyphPainter(painter, color, penWidth);
    for (const char *part : sourceOf(glyph).parts)
        glyphPainter.draw(part);
    // Without this, a glyph such as "M5 12 L19 12" would stay blank, since nothing in it triggers
    // a flush.
    glyphPainter.finish();
    return pixmap;
}

} // namespace

QPixmap lineGlyphPixmap(LineGlyph glyph, const QColor &color, int size, qreal penWidth)
{
    // The key has to name every input that affects the picture; the colour includes alpha, so a
    // faded icon gets its own entry.
    const QString key = u"orvel-glyph:%1:%2:%3:%4"_s.arg(int(glyph))
                            .arg(quint64(color.rgba64()), 0, 16)
                            .arg(size)
                            .arg(penWidth);
    QPixmap pixmap;
    // The cache may drop entries to stay within its limit, in which case the glyph is simply drawn
    // again.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = drawGlyph(glyph, color, size, penWidth);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace orvel
