#pragma once

#include "Platform/Network/URLRequest.h"

#include <QWidget>

#include <vector>

// A web view that keeps the requests it was asked to load. Nothing is fetched
// or shown: the application loads pages only to be counted, never to show them.
class WKWebView : public QWidget {
public:
    explicit WKWebView(QWidget* parent = nullptr);

    void loadRequest(const URLRequest& request) { requests_.push_back(request); }
    const std::vector<URLRequest>& loadedRequests() const { return requests_; }

private:
    std::vector<URLRequest> requests_;
};
