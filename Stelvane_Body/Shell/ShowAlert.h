#pragma once

#include <string>

// A modal alert with the text and its one default button; returns once the
// user has closed it. Main thread only.
void showAlert(const std::string& text);
