/*
 * Types into text fields with synthetic key events and checks what reaches the delegate, the
 * window and its default button, then checks how labels show plain and attributed text. Form
 * builds a shown window with a plain field, a secure field and an OK button, and its FieldEvents
 * delegate logs what the plain field reports. A delegate that handles a command stops it there;
 * otherwise the key travels on to the window. The link test puts its own "open" script first on
 * PATH and reads back what it was given.
 */
#include "Platform/AppKit/CALayer.h"
#include "Platform/AppKit/NSAttributedString.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSFont.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSTableCellView.h"
#include "Platform/AppKit/NSTextField.h"
#include "Platform/AppKit/NSTextFieldDelegate.h"
#include "Platform/AppKit/NSWindow.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/Screens.h"
#include "tests/fixtures/ShownText.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class FieldEvents : public NSTextFieldDelegate {
public:
    void controlTextDidChange(NSTextField& field) override { events.push_back("change " + field.stringValue()); }
    void controlTextDidEndEditing(NSTextField& field) override { events.push_back("end " + field.stringValue()); }
    bool controlTextViewDoCommandBySelector(NSTextField&, const std::string& selector) override {
        // The selector is logged whether or not it is handled; the returned flag decides whether
        // the key goes any further.
        events.push_back(selector);
        return handlesCommands;
    }
    std::vector<std::string> events;
    bool handlesCommands = false;
};

// Sends the pair directly to the widget, so the keyboard focus plays no part in where it arrives.
void press(QWidget& widget, int key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&widget, &down);
    QCoreApplication::sendEvent(&widget, &up);
}

void type(QWidget& widget, const std::string& text) {
    // Qt's key codes for letters are those of the capitals, so 'a' is sent as key 65 with the text
    // "a". It goes char by char, which suits ASCII text only.
    for (char c : text) press(widget, QChar(c).toUpper().unicode(), QString(QChar(c)));
}

// A window with a field and a push button whose key equivalent is Return.
struct Form {
    // The widgets are created by their member initializers, before this body puts them into the
    // layout, which gives them content as their parent.
    Form() {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(field);
        layout->addWidget(secure);
        layout->addWidget(ok);
        field->setDelegate(&events);
        ok->setKeyEquivalent("\r");
        ok->setHighlighted(true);
        // Counts clicks from whatever source, a key equivalent included.
        QObject::connect(ok, &QPushButton::clicked, [this] { ++presses; });
        window->setContentView(content);
        window->makeKeyAndOrderFront();
    }
    ~Form() { window->orderOut(); }
    std::shared_ptr<NSWindow> window = std::make_shared<NSWindow>();
    NSTextField* field = new NSTextField;
    NSSecureTextField* secure = new NSSecureTextField;
    NSButton* ok = NSButton::buttonWithTitle("OK");
    FieldEvents events;
    int presses = 0;
};

using TextInputTest = QtAppTest;

TEST_F(TextInputTest, OnlyTheUsersEditsReachTheDelegate) {
    Form form;
    form.field->setStringValue("set by code");
    EXPECT_TRUE(form.events.events.empty());
    form.field->clear();
    // Had setStringValue or clear() been reported, the list below would have started with more
    // than the two typed changes.
    type(*form.field, "ab");
    EXPECT_EQ(form.events.events, (std::vector<std::string>{"change a", "change ab"}));
    form.field->setPlaceholderString("Name");
    saveScreen(*form.window, "NSTextField-typed");
}

// Return in a field asks the delegate first; what it leaves goes on to the
// window, where the button with Return as key equivalent takes it.
TEST_F(TextInputTest, ReturnGoesToTheDelegateThenToTheKeyEquivalent) {
    Form form;
    press(*form.field, Qt::Key_Return);
    // With the command left unhandled, editing ends and the button is pressed. The field is empty,
    // hence nothing after "end ".
    EXPECT_EQ(form.events.events, (std::vector<std::string>{"insertNewline:", "end "}));
    EXPECT_EQ(form.presses, 1);

    form.events.events.clear();
    form.events.handlesCommands = true;
    press(*form.field, Qt::Key_Return);
    // A handled command neither ends editing nor reaches the button, so presses stays at 1.
    EXPECT_EQ(form.events.events, (std::vector<std::string>{"insertNewline:"}));
    EXPECT_EQ(form.presses, 1);

    form.ok->setEnabled(false);
    // Sent to the window itself, the key bypasses the field. A disabled button does not take its
    // key equivalent.
    press(*form.window->widget(), Qt::Key_Return);
    EXPECT_EQ(form.presses, 1);
    form.ok->setEnabled(true);
    // The keypad's Enter counts as Return for the key equivalent.
    press(*form.window->widget(), Qt::Key_Enter);
    EXPECT_EQ(form.presses, 2);
}

TEST_F(TextInputTest, SecureFieldMasksWhatIsTyped) {
    Form form;
    type(*form.secure, "secret");
    EXPECT_EQ(form.secure->stringValue(), "secret");
    // The display has one mask character for each of the six typed, while stringValue keeps the
    // real text.
    EXPECT_EQ(form.secure->displayText().size(), 6);
    EXPECT_FALSE(form.secure->displayText().contains('s'));
    saveScreen(*form.window, "NSSecureTextField-typed");
}

TEST_F(TextInputTest, LabelShowsAttributedRunsAndOpensLinksThroughOpen) {
    TemporaryFolder folder;
    const auto opened = folder.path() / "opened";
    // The script appends its first argument as a line, so a link opened twice would leave two
    // lines.
    folder.write("bin/open", "#!/bin/sh\necho \"$1\" >> '" + opened.string() + "'\n");
    // Without the execute permission the script could not be run as a command.
    std::filesystem::permissions(folder.path() / "bin/open", std::filesystem::perms::owner_all);
    ScopedEnvironment environment;
    // The folder goes in front so that this script is found before the system's own command.
    environment.set("PATH", (folder.path() / "bin").string() + ":" + std::getenv("PATH"));

    NSAttributedString text("Need help? ", {.foregroundColor = NSColor::blackColor()});
    text.appendAttributedString(NSAttributedString(
        "Visit the website", {.link = "https://example.invalid/help?a=1&b=2", .foregroundColor = NSColor::blueColor(),
                              .underlineSingle = true, .font = NSFont::boldSystemFontOfSize(14)}));
    EXPECT_EQ(text.string(), "Need help? Visit the website");
    const std::string html = text.html();
    // Inside the attribute the & must be escaped, so a=1&b=2 becomes a=1&amp;b=2.
    EXPECT_NE(html.find("href=\"https://example.invalid/help?a=1&amp;b=2\""), std::string::npos) << html;
    EXPECT_NE(html.find("text-decoration:underline"), std::string::npos) << html;

    QLabel label;
    NSAttributedString::showIn(label, text);
    NSAttributedString::showIn(label, text);  // shown again: one open per click still
    label.resize(label.sizeHint());
    saveScreen(label, "NSTextField-label-with-link");
    // Emitting the signal stands in for a click and passes the link unescaped. The file is read
    // straight afterwards, so the script must have finished by the time this returns.
    emit label.linkActivated("https://example.invalid/help?a=1&b=2");
    std::ifstream in(opened);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "https://example.invalid/help?a=1&b=2\n");
}

// A field marked with a layer border shows it over its own frame and base.
TEST_F(TextInputTest, LayerBorderShowsOverTheField) {
    NSTextField field;
    field.resize(120, 24);
    // The pixel lies on the left edge at half the height of 24, inside a border 2 wide. It is
    // taken before the layer exists, to compare with at the end.
    const QColor frame = field.grab().toImage().pixelColor(0, 12);
    CALayer& layer = CALayer::layerFor(field);
    layer.setBorderWidth(2);
    layer.setBorderColor(NSColor::colorWithRed(1, 0, 0, 1));
    EXPECT_EQ(field.grab().toImage().pixelColor(0, 12), QColor(Qt::red));
    layer.setBorderWidth(0);
    EXPECT_EQ(field.grab().toImage().pixelColor(0, 12), frame);
}

TEST_F(TextInputTest, LabelFormIsNotEditable) {
    // The label has no parent, so the caller owns it.
    std::unique_ptr<QLabel> label(NSTextField::labelWithString("Device"));
    EXPECT_EQ(label->text(), "Device");
    EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
}

// A label's string value is shown as it is; only an attributed string carries markup.
TEST_F(TextInputTest, LabelsShowMarkupAsTyped) {
    const char* hostile = R"(<b>x</b><img src="/etc/hosts"><a href="http://h">y</a>)";
    std::unique_ptr<QLabel> label(NSTextField::labelWithString(hostile));
    NSTableCellView cell;
    // Set through QLabel's own setText, whose default format would detect this string as rich
    // text. The cell's label must therefore be set to plain text beforehand.
    cell.textField()->setText(hostile);
    for (QLabel* shown : {label.get(), cell.textField()}) {
        shown->adjustSize();
        EXPECT_TRUE(showsTextAsTyped(*shown)) << shown->text().toStdString();
    }
}

}  // namespace
