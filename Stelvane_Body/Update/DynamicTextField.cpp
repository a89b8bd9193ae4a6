/*
 * Replaces the label's word wrapping with wrapping at any character. Measuring and painting share
 * layOut, so the height reported for a width matches the lines drawn at that width. With word wrap
 * off, the size and paint methods hand over to QLabel unchanged.
 */
#include "Stelvane_Body/Update/DynamicTextField.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

// QTextLayout breaks lines only at the line separator, not at a line feed.
QString withLineSeparators(QString text) { return text.replace(QLatin1Char('\n'), QChar::LineSeparator); }

}  // namespace

DynamicTextField::DynamicTextField(QWidget* parent) : QLabel(parent) {
    // Plain text keeps markup in the string literal; the paint code here draws characters without
    // interpreting tags.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

qreal DynamicTextField::layOut(QTextLayout& layout, qreal width) const {
    layout.setText(withLineSeparators(text()));
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft);
    // Lets a long path or unbroken word split in mid-word rather than run past the edge.
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // createLine returns an invalid line once the text is used up. The width has to be set before
    // height() is read, as it decides which characters the line takes.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int DynamicTextField::marginsWidth() const {
    const QMargins margins = contentsMargins();
    // margin() applies on both sides: contents margins of 3 and 5 with a margin of 2 give 3 + 5 +
    // 4 = 12.
    return margins.left() + margins.right() + 2 * margin();
}

int DynamicTextField::marginsHeight() const {
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom() + 2 * margin();
}

int DynamicTextField::heightForWidth(int width) const {
    if (!wordWrap()) return QLabel::heightForWidth(width);
    QTextLayout layout;
    // Keeps the line width positive when the widget is narrower than its margins: width 10 with
    // margins of 12 gives 1, not -2.
    const qreal lineWidth = std::max(1, width - marginsWidth());
    // Rounds up so the last line is not clipped: a text height of 33.2 with margins of 8 gives 34
    // + 8 = 42.
    return static_cast<int>(std::ceil(layOut(layout, lineWidth))) + marginsHeight();
}

// Its natural width is that of its longest line; it can be as narrow as one
// character, wrapping more (its height at a width is heightForWidth's).
QSize DynamicTextField::sizeHint() const {
    if (!wordWrap()) return QLabel::sizeHint();
    QTextLayout layout;
    // At this width practically only the line separators break lines, so the natural widths are
    // those of the unwrapped lines.
    layOut(layout, QWIDGETSIZE_MAX);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    // Rounding down could leave the longest line a fraction short and wrap its last character.
    const int width = static_cast<int>(std::ceil(widest)) + marginsWidth();
    return {width, heightForWidth(width)};
}

QSize DynamicTextField::minimumSizeHint() const {
    if (!wordWrap()) return QLabel::minimumSizeHint();
    return {fontMetrics().averageCharWidth() + marginsWidth(), fontMetrics().height() + marginsHeight()};
}

void DynamicTextField::paintEvent(QPaintEvent* event) {
    if (!wordWrap()) return QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // Removes the same margins that marginsWidth counts; a different area here would wrap the text
    // differently from the measured height.
    const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    QTextLayout layout;
    layOut(layout, area.width());
    layout.draw(&painter, area.topLeft());
}
