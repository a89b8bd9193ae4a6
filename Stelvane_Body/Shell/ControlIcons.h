#pragma once

// The small pictures of buttons and dialogs: the status row's buttons, the
// padlocks, the password eye, the microphone and the warning sign. The
// one-colour ones are templates, so a button's tint recolours them.
class ControlIcons {
public:
    static void registerImages();
};
