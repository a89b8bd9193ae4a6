#pragma once

#include <functional>
#include <string>
#include <string_view>

// Where diagnostics go. Text is written exactly as given: never a format string.
enum class LogChannel { Console, System, Kernel, Breadcrumb };

class Log {
public:
    using Sink = std::function<void(LogChannel, std::string_view)>;
    using SinkId = int;

    static void write(LogChannel channel, std::string_view text);
    static void console(std::string_view text) { write(LogChannel::Console, text); }
    // A console line, newline added (what the system's print does).
    static void line(std::string_view text);
    static void system(std::string_view text) { write(LogChannel::System, text); }
    static void kernel(std::string_view text) { write(LogChannel::Kernel, text); }
    static void breadcrumb(std::string_view text) { write(LogChannel::Breadcrumb, text); }

    static SinkId addSink(Sink sink);
    static void removeSink(SinkId id);
    // Whether the channels also go to the terminal (standard output for the
    // console, standard error for the others). On by default.
    static void setEcho(bool echo);
    static void setEcho(LogChannel channel, bool echo);
};
