/*
 * Fetches a page over HTTP and shows its body as HTML. Each load replaces the task before it, and
 * the answer comes back through the main queue because widgets belong to the GUI thread.
 */
#include "Platform/WebKit/WKWebView.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Network/URLSession.h"

#include <QPointer>

// A clicked link does not make the browser navigate by itself.
WKWebView::WKWebView(QWidget* parent) : QTextBrowser(parent) { setOpenLinks(false); }

WKWebView::~WKWebView() {
    if (task_) task_->cancel();
}

void WKWebView::loadRequest(URLRequest request) {
    if (task_) task_->cancel();
    requests_.push_back(request);
    static const URLSession session(URLSessionConfiguration::defaultConfiguration(), DispatchQueue::main());
    // The view may be destroyed before the answer arrives; the pointer is then null.
    QPointer<WKWebView> view(this);
    task_ = session.dataTask(std::move(request), [view](std::optional<std::string> data,
                                                        std::optional<HTTPURLResponse> response,
                                                        std::optional<URLError> error) {
        const bool loaded = !error && data && response && response->statusCode >= 200 && response->statusCode < 300;
        if (view && loaded) view->setHtml(QString::fromStdString(*data));
    });
    task_->resume();
}
