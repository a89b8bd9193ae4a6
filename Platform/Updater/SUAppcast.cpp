/*
 * Turns RSS text into a list of update items with a pull parser. The reader only moves forward, so
 * each helper must leave it at the end of the element it was given, or the loops around it would
 * lose their place. Elements and attributes are matched by local name, and unknown ones are
 * skipped with their children.
 */
#include "Platform/Updater/SUAppcast.h"

#include <QXmlStreamReader>

#include <charconv>

namespace {

// "sparkle:version" gives "version"; a name without a colon comes back whole.
QStringView localName(QStringView qualifiedName) {
    const auto colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

std::optional<std::string> attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const auto& entry : attributes) {
        if (localName(entry.qualifiedName()) == name) return entry.value().trimmed().toString().toStdString();
    }
    return std::nullopt;
}

std::string elementText(QXmlStreamReader& reader) {
    return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed().toStdString();
}

// from_chars leaves `length` at 0 when the text does not start with a digit or the number
// overflows, so a bad length reads as unknown.
std::uint64_t parseLength(const std::optional<std::string>& text) {
    std::uint64_t length = 0;
    if (text) std::from_chars(text->data(), text->data() + text->size(), length);
    return length;
}

// Reads the <item> the reader stands on; absent when it names no version or no archive.
std::optional<SUAppcastItem> readItem(QXmlStreamReader& reader) {
    SUAppcastItem item;
    std::optional<std::string> version, shortVersion, url;
    while (reader.readNextStartElement()) {
        const auto name = localName(reader.qualifiedName());
        if (name == u"title") {
            item.title = elementText(reader);
        } else if (name == u"version") {
            version = elementText(reader);
        } else if (name == u"shortVersionString") {
            shortVersion = elementText(reader);
        } else if (name == u"enclosure") {
            const auto attributes = reader.attributes();
            url = attribute(attributes, u"url");
            item.contentLength = parseLength(attribute(attributes, u"length"));
            item.edSignature = attribute(attributes, u"edSignature");
            // Only fills a gap. A version element after the enclosure still overwrites this, so
            // the element wins in either order.
            if (!version) version = attribute(attributes, u"version");
            if (!shortVersion) shortVersion = attribute(attributes, u"shortVersionString");
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    if (!version || version->empty() || !url || url->empty()) return std::nullopt;
    item.versionString = *version;
    item.displayVersionString = shortVersion && !shortVersion->empty() ? *shortVersion : *version;
    item.fileURL = *url;
    return item;
}

}  // namespace

std::optional<SUAppcast> SUAppcast::parse(std::string_view xml, std::string& error) {
    // fromRawData does not copy; `xml` has to stay alive while the reader is used, which ends with
    // this call.
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
    // Otherwise a prefix that the feed never declares would be a parse error.
    reader.setNamespaceProcessing(false);
    if (!reader.readNextStartElement() || localName(reader.qualifiedName()) != u"rss") {
        error = reader.hasError() ? reader.errorString().toStdString() : "the document is not an RSS feed";
        return std::nullopt;
    }
    SUAppcast appcast;
    while (reader.readNextStartElement()) {
        if (localName(reader.qualifiedName()) != u"channel") {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (localName(reader.qualifiedName()) != u"item") {
                reader.skipCurrentElement();
            } else if (auto item = readItem(reader)) {
                appcast.items_.push_back(std::move(*item));
            }
        }
    }
    while (!reader.atEnd()) reader.readNext();
    // The loops above also stop on malformed XML, so a feed cut off halfway is refused here even
    // if some items were already read.
    if (reader.hasError()) {
        error = reader.errorString().toStdString();
        return std::nullopt;
    }
    return appcast;
}
