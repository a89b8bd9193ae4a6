#pragma once

#include <QImage>

#include <memory>

// A bitmap as Core Graphics hands it around: shared and never changed once made,
// so two references to one bitmap compare equal.
using CGImageRef = std::shared_ptr<const QImage>;
