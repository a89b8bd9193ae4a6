#pragma once

#include "Platform/Network/URLRequest.h"

#include <QTextBrowser>

#include <memory>
#include <vector>

class URLSessionTask;

// A web view that shows the HTML a request answers, without running scripts.
// It loads through the project's HTTP client with the request's cache policy
// and time-out; a page that does not load leaves the view as it was. It keeps
// the requests it was asked to load, for checks.
class WKWebView : public QTextBrowser {
public:
    explicit WKWebView(QWidget* parent = nullptr);
    ~WKWebView() override;

    // Starts loading and returns at once; a load still under way is cancelled.
    void loadRequest(URLRequest request);
    const std::vector<URLRequest>& loadedRequests() const { return requests_; }

private:
    std::vector<URLRequest> requests_;
    std::shared_ptr<URLSessionTask> task_;
};
