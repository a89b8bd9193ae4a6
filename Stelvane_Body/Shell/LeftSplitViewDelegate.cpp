/*
 * Keeps one process-wide slot, initially null and never destroyed, so it stays usable during
 * static destruction at exit.
 */
#include "Stelvane_Body/Shell/LeftSplitViewDelegate.h"

std::shared_ptr<LeftSplitViewDelegate>& leftSplitViewDelegate() {
    static auto* delegate = new std::shared_ptr<LeftSplitViewDelegate>;
    return *delegate;
}
