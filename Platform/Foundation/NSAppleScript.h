#pragma once

#include <memory>
#include <optional>
#include <string>

// Runs the one kind of script the system uses: `do shell script "<command>"`,
// optionally `with administrator privileges` (then the system's authorisation
// is asked first). The command line is the script's own fixed text.
class NSAppleScript {
public:
    struct Error {
        int number = 0;  // -128: the user cancelled
        std::string message;
    };
    struct Descriptor {
        std::optional<std::string> stringValue;
    };

    // Absent when the source is not a script this runner understands.
    static std::unique_ptr<NSAppleScript> create(const std::string& source);

    // The command's output as the result, its trailing line break removed; on
    // a refused authorisation or a failing command, no result and the error.
    std::optional<Descriptor> executeAndReturnError(Error* error) const;

private:
    NSAppleScript(std::string command, bool asAdministrator)
        : command_(std::move(command)), asAdministrator_(asAdministrator) {}

    std::string command_;
    bool asAdministrator_;
};
