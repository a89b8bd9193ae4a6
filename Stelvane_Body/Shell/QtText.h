#pragma once

// The widgets take Qt's strings; the application's texts are std::string.

#include <QString>

#include <string>

inline QString qs(const std::string& text) { return QString::fromStdString(text); }
