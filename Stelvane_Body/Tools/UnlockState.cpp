/*
 * Creates the password holder on first call and never destroys it, so code running at exit can
 * still use it.
 */
#include "Stelvane_Body/Tools/UnlockState.h"

SharedValue<std::string>& lastUnlockPassword() {
    static auto* value = new SharedValue<std::string>();
    return *value;
}
