#include "Platform/AppKit/NSButton.h"

#include "Platform/AppKit/NSAttributedString.h"
#include "Platform/AppKit/NSFont.h"

#include <QKeyEvent>
#include <QPainter>

NSButton::NSButton(QWidget* parent) : QPushButton(parent) { setFont(NSFont::systemFontOfSize(13)); }

NSButton* NSButton::buttonWithTitle(const std::string& title) {
    auto* button = new NSButton;
    button->setText(QString::fromStdString(title));
    return button;
}

void NSButton::setImage(std::shared_ptr<const NSImage> image) {
    image_ = std::move(image);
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
    if (title.runs().empty()) return;
    const NSTextAttributes& first = title.runs().front().attributes;
    QFont font = first.font.value_or(this->font());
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
    watchWindow();
}

// The window a button is in changes when it is put into a view; each show looks again.
void NSButton::watchWindow() {
    QObject* window = keyEquivalent_ == "\r" ? this->window() : nullptr;
    if (window == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = window;
    if (window && window != this) window->installEventFilter(this);
}

bool NSButton::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) watchWindow();
    return QPushButton::event(event);
}

bool NSButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool newline = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (newline && key->modifiers() == Qt::NoModifier && isVisible() && isEnabled()) {
            click();
            return true;
        }
    }
    return QPushButton::eventFilter(watched, event);
}

QSize NSButton::sizeHint() const {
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
    if (scaling_ != NSImageScaling::axesIndependently) {
        QSizeF size = image_->size();
        if (scaling_ == NSImageScaling::proportionallyDown && (size.width() > width() || size.height() > height())) {
            size = size.scaled(this->size(), Qt::KeepAspectRatio);
        }
        target = QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    // Drawn into a layer of its own, so that the tint colours the image and nothing behind it.
    QImage drawn(this->size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(devicePixelRatio());
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        image_->draw(painter, target);
        if (tint_) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(rect(), tint_->qColor());
        }
    }
    QPainter painter(this);
    if (!isEnabled()) painter.setOpacity(0.4);
    painter.drawImage(0, 0, drawn);
}
