#pragma once

#include "Platform/AppKit/NSViewController.h"

#include <string>

// The firmware release notes of one model, opened from a status row. For now
// the window frame with the model's name; the notes themselves come later.
class ReleaseNotesViewController : public NSViewController {
public:
    explicit ReleaseNotesViewController(std::string model) : model_(std::move(model)) {}

    const std::string& model() const { return model_; }

protected:
    void loadView() override;

private:
    const std::string model_;
};
