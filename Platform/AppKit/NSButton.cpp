/*
 * Extends the Qt push button with an image, a tint, a borderless look and a key equivalent. The
 * setters store state and ask for a repaint, and sizeHint() and paintEvent() read that state.
 * Without an image Qt does all the drawing; with one, the image is composed in a separate layer
 * and laid over the bezel, if there is one.
 */
#include "Platform/AppKit/NSButton.h"

#include "Platform/AppKit/NSAttributedString.h"
#include "Platform/AppKit/NSFont.h"

#include <QPainter>

NSButton::NSButton(QWidget* parent) : QPushButton(parent) {
    setFont(NSFont::systemFontOfSize(13));
    // Tab walks the text fields only, as on the platform: a button in the
    // loop would swallow what is typed between two fields.
    setFocusPolicy(Qt::ClickFocus);
}

NSButton* NSButton::buttonWithTitle(const std::string& title) {
    // Made without a parent, so it is the caller's until a parent widget takes it.
    auto* button = new NSButton;
    button->setText(QString::fromStdString(title));
    return button;
}

NSButton* NSButton::buttonWithTitle(const std::string& title, const std::string& keyEquivalent) {
    NSButton* button = buttonWithTitle(title);
    button->setKeyEquivalent(keyEquivalent);
    return button;
}

void NSButton::setImage(std::shared_ptr<const NSImage> image) {
    image_ = std::move(image);
    // The image can change sizeHint(), so the layout has to ask again; scaling and tint only need
    // a repaint.
    updateGeometry();
    update();
}

void NSButton::setImageScaling(NSImageScaling scaling) {
    scaling_ = scaling;
    update();
}

void NSButton::setContentTintColor(std::optional<NSColor> color) {
    tint_ = std::move(color);
    update();
}

void NSButton::setBordered(bool bordered) {
    bordered_ = bordered;
    setFlat(!bordered);
    update();
}

void NSButton::setAttributedTitle(const NSAttributedString& title) {
    setText(QString::fromStdString(title.string()));
    // front() below needs a run. An empty title has cleared the text by now and leaves font and
    // palette as they were.
    if (title.runs().empty()) return;
    const NSTextAttributes& first = title.runs().front().attributes;
    QFont font = first.font.value_or(this->font());
    // Set in both directions, so a title without underline clears the one an earlier title left.
    font.setUnderline(first.underlineSingle);
    setFont(font);
    if (first.foregroundColor) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::ButtonText, first.foregroundColor->qColor());
        setPalette(palette);
    }
}

void NSButton::setKeyEquivalent(const std::string& key) {
    keyEquivalent_ = key;
    // Any other key, "" included, also takes away an earlier default mark.
    setDefault(key == kReturnKey);
}

QSize NSButton::sizeHint() const {
    // The image decides the size only when there is no title; otherwise Qt's own hint stands.
    if (!image_ || !text().isEmpty()) return QPushButton::sizeHint();
    return image_->size().toSize();
}

void NSButton::paintEvent(QPaintEvent* event) {
    if (!image_) {
        QPushButton::paintEvent(event);
        return;
    }
    if (bordered_) QPushButton::paintEvent(event);
    QRectF target = rect();
    // axesIndependently stretches the image over the whole button. Otherwise it is centred at its
    // own size, and proportionallyDown shrinks it only when it is too large: 40x20 in a 20x20
    // button becomes 20x10 at (0, 5), while 10x10 stays 10x10 at (5, 5).
    if (scaling_ != NSImageScaling::axesIndependently) {
        QSizeF size = image_->size();
        if (scaling_ == NSImageScaling::proportionallyDown && (size.width() > width() || size.height() > height())) {
            size = size.scaled(this->size(), Qt::KeepAspectRatio);
        }
        target = QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    // Drawn into a layer of its own, so that the tint colours the image and nothing behind it.
    QImage drawn(this->size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    // The layer has device pixels (40x40 for a 20x20 button at ratio 2); with the ratio set,
    // painting still uses the button's coordinates.
    drawn.setDevicePixelRatio(devicePixelRatio());
    // A new QImage has undefined contents, and the tint below depends on the layer's alpha.
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        image_->draw(painter, target);
        if (tint_) {
            // SourceIn keeps the tint only as far as the layer is opaque: a half-transparent pixel
            // gets half the tint, an empty one none.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(rect(), tint_->qColor());
        }
    }
    QPainter painter(this);
    // Dims the image only; the bezel has been drawn already.
    if (!isEnabled()) painter.setOpacity(0.4);
    painter.drawImage(0, 0, drawn);
}
