/*
 * Builds real windows, takes the JSON description that WindowDump makes of them and looks up
 * single nodes in it. One test checks what is said about a window, its menu and its controls,
 * including that a password stays out and that a closed window disappears. The other checks the
 * dump written to a file. Both rely on a recursive search that returns pointers into the JSON
 * tree, so the tree has to stay alive while a result is used.
 */
#include "Platform/AppKit/NSAttributedString.h"
#include "Platform/AppKit/NSButton.h"
#include "Platform/AppKit/NSSecureTextField.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/WindowDump.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include <fstream>

namespace {

using nlohmann::json;

// The first node below `node` (itself included) whose key has the value.
const json* find(const json& node, const std::string& key, const std::string& value) {
    // The object check comes first because value() throws on anything but an object. A missing key
    // reads as null, which never equals the text looked for.
    if (node.is_object() && node.value(key, json()) == value) return &node;
    // The search goes depth first, and in this order, so with several matches the first one on
    // that path wins. A key may hold an array or a single object; both are followed.
    for (const char* below : {"children", "actions", "menu", "windows"}) {
        // For a node that is not an object contains() is false, so texts and numbers simply end
        // the search.
        if (!node.contains(below)) continue;
        const json& next = node[below];
        if (next.is_array()) {
            for (const json& child : next) {
                if (const json* found = find(child, key, value)) return found;
            }
        } else if (const json* found = find(next, key, value)) {
            return found;
        }
    }
    return nullptr;
}

using WindowDumpTest = QtAppTest;

TEST_F(WindowDumpTest, ListsEachVisibleWindowWithItsMenuAndControls) {
    auto window = std::make_shared<NSWindow>();
    window->setTitle("Stelvane Body");
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* link = new QLabel;
    NSAttributedString::showIn(*link, NSAttributedString("Release notes", {.link = "https://example.invalid/notes"}));
    layout->addWidget(link);
    auto* leader = new QCheckBox("Leader");
    leader->setChecked(true);
    leader->setEnabled(false);
    layout->addWidget(leader);
    auto* password = new NSSecureTextField;
    password->setObjectName("passwordSecureTextField");
    password->setStringValue("hunter22");
    layout->addWidget(password);
    auto* hidden = new QLabel("not shown");
    // Hidden explicitly, so that showing the window does not show this label along with the
    // others.
    hidden->hide();
    layout->addWidget(hidden);
    layout->addWidget(NSButton::buttonWithTitle("OK"));
    window->setContentView(content);
    auto* bar = new QMenuBar(window->widget());
    QMenu* menu = bar->addMenu("Stelvane Body");
    menu->addAction("About Stelvane Body");
    menu->addSeparator();
    menu->addAction("Quit Stelvane Body")->setEnabled(false);
    window->widget()->layout()->setMenuBar(bar);
    window->makeKeyAndOrderFront();

    // Kept in a variable because the pointers found below point into it.
    const json dump = WindowDump::windows();
    // The menu bears the same name as the window, but a node is tested before what lies below it,
    // so the window is met before its own menu.
    const json* shown = find(dump, "title", "Stelvane Body");
    // A fatal check, since the pointer is dereferenced right after; on failure the whole dump is
    // printed to show what was there.
    ASSERT_NE(shown, nullptr) << dump.dump(2);
    EXPECT_EQ((*shown)["class"], "NSWindow::Widget");
    EXPECT_TRUE((*shown)["visible"]);
    EXPECT_GT((*shown)["geometry"]["width"], 0);

    const json* about = find(*shown, "text", "About Stelvane Body");
    ASSERT_NE(about, nullptr) << shown->dump(2);
    EXPECT_TRUE((*about)["enabled"]);
    const json* quit = find(*shown, "text", "Quit Stelvane Body");
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE((*quit)["enabled"]);
    EXPECT_NE(find(*shown, "class", "QMenuBar"), nullptr);

    EXPECT_NE(find(*shown, "text", "Release notes"), nullptr) << "rich text as a person reads it";
    const json* box = find(*shown, "text", "Leader");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE((*box)["checked"]);
    EXPECT_FALSE((*box)["enabled"]);
    const json* field = find(*shown, "objectName", "passwordSecureTextField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ((*field)["class"], "NSSecureTextField");
    // Searches the complete serialized text rather than the field's node, so the password would be
    // caught under any key and in any control.
    EXPECT_EQ(dump.dump().find("hunter22"), std::string::npos) << "a password is never written out";
    const json* notShown = find(*shown, "text", "not shown");
    ASSERT_NE(notShown, nullptr);
    // A hidden control is still listed, marked as not visible.
    EXPECT_FALSE((*notShown)["visible"]);
    const json* ok = find(*shown, "text", "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ((*ok)["class"], "NSButton");
    // A plain push button has no such key at all, unlike the check box above, where it is true.
    EXPECT_FALSE(ok->contains("checked"));

    window->close();
    // The test still holds the window object here, so its absence comes from closing it and not
    // from its destruction. The searched dump is a temporary, which is fine because the result is
    // only compared with null.
    EXPECT_EQ(find(WindowDump::windows(), "title", "Stelvane Body"), nullptr);
}

TEST_F(WindowDumpTest, WritesTheWholeDumpToTheFile) {
    TemporaryFolder folder;
    const auto file = folder.path() / "windows.json";
    auto window = std::make_shared<NSWindow>();
    window->setTitle("Dumped");
    window->setContentView(new QLabel("hello"));
    window->makeKeyAndOrderFront();
    // Fatal, because parsing a file that was not written would throw instead of failing with a
    // clear message.
    ASSERT_TRUE(WindowDump::writeTo(file.string()));
    std::ifstream in(file);
    const json read = json::parse(in);
    EXPECT_NE(find(read, "text", "hello"), nullptr);
    // After a successful write no partial file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "windows.json.partial"));
    // The parent folder does not exist, so the write has to report failure through its return
    // value.
    EXPECT_FALSE(WindowDump::writeTo((folder.path() / "missing" / "windows.json").string()));
    window->close();
}

}  // namespace
