#include "Platform/WebKit/WKWebView.h"

WKWebView::WKWebView(QWidget* parent) : QWidget(parent) { setFixedSize(0, 0); }
