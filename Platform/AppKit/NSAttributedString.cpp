/*
 * Holds text as a list of styled runs and turns it into Qt rich text. html() renders run by run,
 * with style() giving each its inline CSS, and showIn() puts the result into a label and routes
 * link clicks to NSWorkspace.
 */
#include "Platform/AppKit/NSAttributedString.h"

#include "Platform/AppKit/NSWorkspace.h"

#include <QLabel>

namespace {

QString style(const NSTextAttributes& attributes) {
    QStringList parts;
    // Qt's HexArgb puts alpha first, so opaque red becomes #ffff0000. Without a colour nothing is
    // written and the label's own applies.
    if (attributes.foregroundColor) parts << "color:" + attributes.foregroundColor->qColor().name(QColor::HexArgb);
    // Written even when it is "none", because Qt underlines links by default.
    parts << QString("text-decoration:") + (attributes.underlineSingle ? "underline" : "none");
    if (const auto& font = attributes.font) {
        parts << QString("font-family:'%1'").arg(font->family());
        // pixelSize() is -1 for a font set in points, so the point size is used then.
        if (font->pixelSize() > 0) parts << QString("font-size:%1px").arg(font->pixelSize());
        else parts << QString("font-size:%1pt").arg(font->pointSizeF());
        parts << QString("font-weight:%1").arg(font->weight());
    }
    return parts.join(';');
}

constexpr const char* kLinksOpen = "NSAttributedStringLinksOpen";

}  // namespace

NSAttributedString::NSAttributedString(std::string text, NSTextAttributes attributes) {
    runs_.push_back({std::move(text), std::move(attributes)});
}

void NSAttributedString::appendAttributedString(const NSAttributedString& other) {
    runs_.insert(runs_.end(), other.runs_.begin(), other.runs_.end());
}

std::string NSAttributedString::string() const {
    std::string text;
    for (const Run& run : runs_) text += run.text;
    return text;
}

std::string NSAttributedString::html() const {
    QString html;
    for (const Run& run : runs_) {
        // Escaping comes before the line breaks, or the <br> tags would be escaped too: "a<b\nc"
        // gives "a&lt;b<br>c".
        const QString text = QString::fromStdString(run.text).toHtmlEscaped().replace('\n', "<br>");
        const QString span = QString("<span style=\"%1\">%2</span>").arg(style(run.attributes), text);
        if (run.attributes.link) {
            // All three values go into one arg() call, so a "%2F" inside the URL is not taken for
            // a placeholder. Escaping also turns a quote in the URL into &quot;, which keeps it
            // from ending the href.
            html += QString("<a href=\"%1\" style=\"%2\">%3</a>")
                        .arg(QString::fromStdString(*run.attributes.link).toHtmlEscaped(), style(run.attributes), span);
        } else {
            html += span;
        }
    }
    return html.toStdString();
}

void NSAttributedString::showIn(QLabel& label, const NSAttributedString& text) {
    label.setTextFormat(Qt::RichText);
    label.setText(QString::fromStdString(text.html()));
    label.setOpenExternalLinks(false);
    label.setTextInteractionFlags(label.textInteractionFlags() | Qt::LinksAccessibleByMouse);
    // The property marks a label that is already connected. Without it, each further showIn() on
    // the same label would add a connection, and one click would open the URL several times.
    if (label.property(kLinksOpen).toBool()) return;
    label.setProperty(kLinksOpen, true);
    QObject::connect(&label, &QLabel::linkActivated,
                     [](const QString& url) { NSWorkspace::sharedWorkspace().openURL(url.toStdString()); });
}
