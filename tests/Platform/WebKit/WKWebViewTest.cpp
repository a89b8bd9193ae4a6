/*
 * Loads pages from a small loopback server into a web view and checks what text it ends up
 * showing. Loading goes on while the main loop runs, so the tests start a load and then turn the
 * loop until the text changes or a time limit passes. They cover a page that arrives, pages that
 * do not, and a view deleted before its answer comes.
 */
#include "Platform/WebKit/WKWebView.h"

#include "Platform/Foundation/MainLoop.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <httplib.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Serves a page at "/page" and nothing else, on 127.0.0.1.
class PageServer {
public:
    PageServer() {
        // The script would add the word "scripted" to the text, so its absence shows that scripts
        // are not run.
        server_.Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body><h1>Welcome</h1><p>Launch page</p>"
                                 "<script>document.write('scripted')</script></body></html>",
                                 "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();  // else a quick stop() is lost
    }
    ~PageServer() {
        // The thread uses the server, so it is stopped and joined before the members are
        // destroyed.
        server_.stop();
        thread_.join();
    }
    URLRequest request(const std::string& path) const {
        URLRequest request(*URL::parse("http://127.0.0.1:" + std::to_string(port_) + path));
        // Set explicitly so that a test can find the same value in the request the view recorded.
        request.timeoutInterval = 60s;
        return request;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class WKWebViewTest : public QtAppTest {
protected:
    // Declared before the view, so the view is destroyed first, while the server still answers.
    PageServer server;
    WKWebView view;

    // Waits until the view shows something other than `before`, or the bound.
    bool showsOtherThan(const QString& before) {
        // False means the text stayed the same for the full ten seconds, which is the result the
        // failing loads want.
        return MainLoop::runUntil([&] { return view.toPlainText() != before; }, 10s);
    }
};

TEST_F(WKWebViewTest, ShowsTheAnsweredPageWithoutRunningItsScripts) {
    view.loadRequest(server.request("/page"));
    ASSERT_TRUE(showsOtherThan(""));
    EXPECT_TRUE(view.toPlainText().contains("Welcome"));
    EXPECT_TRUE(view.toPlainText().contains("Launch page"));
    EXPECT_FALSE(view.toPlainText().contains("scripted"));
    // One load must leave one record, with the address, cache policy and time limit of the request
    // as given.
    ASSERT_EQ(view.loadedRequests().size(), 1u);
    const URLRequest& loaded = view.loadedRequests().front();
    EXPECT_EQ(loaded.url.absoluteString(), server.request("/page").url.absoluteString());
    EXPECT_EQ(loaded.cachePolicy, URLRequest::CachePolicy::useProtocolCachePolicy);
    EXPECT_EQ(loaded.timeoutInterval, Duration(60s));
    view.resize(320, 120);
    saveScreen(view, "WKWebView-launch-page");
}

// Load errors are ignored: the view keeps what it showed.
TEST_F(WKWebViewTest, APageThatDoesNotLoadLeavesTheViewAsItWas) {
    view.loadRequest(server.request("/page"));
    ASSERT_TRUE(showsOtherThan(""));
    const QString shown = view.toPlainText();
    // The first gets an error answer from a running server; the second aims at a port where no
    // server is expected.
    const URLRequest failing[] = {server.request("/missing"), URLRequest(*URL::parse("http://127.0.0.1:1/page"))};
    for (const URLRequest& request : failing) {
        view.loadRequest(request);
        // Passing means waiting out the limit, so the two loads take about twenty seconds.
        EXPECT_FALSE(showsOtherThan(shown)) << request.url.absoluteString();
    }
}

// The view may go while its page is still on the way.
TEST_F(WKWebViewTest, AViewClosedDuringItsLoadIsNotTouched) {
    // On the heap so that the test picks the moment it goes, right after the load starts.
    auto* early = new WKWebView;
    early->loadRequest(server.request("/page"));
    delete early;
    // Keeps the loop turning long enough for a late answer to arrive; if it still reached the
    // deleted view, it would do so here.
    MainLoop::runFor(1s);
}

}  // namespace
