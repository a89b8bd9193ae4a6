/*
 * Puts a text into a modal alert and runs it.
 */
#include "Stelvane_Body/Shell/ShowAlert.h"

#include "Platform/AppKit/NSAlert.h"

void showAlert(const std::string& text) {
    NSAlert alert;
    alert.setMessageText(text);
    alert.runModal();
}
