#pragma once

#include <memory>

class QWidget;

// The page area as the navigation list sees it.
class LeftSplitViewDelegate {
public:
    virtual ~LeftSplitViewDelegate() = default;
    // Makes `page` the one page shown.
    virtual void showPage(QWidget* page) = 0;
};

// The page area once its view has loaded; until then page changes do nothing.
std::shared_ptr<LeftSplitViewDelegate>& leftSplitViewDelegate();
