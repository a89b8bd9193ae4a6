/*
 * Turns the application's arguments into one options value and writes the usage text. A single
 * pass over the arguments fills the value, with small helpers checking and storing what the
 * options carry; the rules about cameras are checked after the pass, so they hold for any order of
 * options. Bad input ends in std::invalid_argument, mostly through one helper that adds the help
 * hint. Profile names are checked against the files in the profile folder, so parsing reads the
 * disk.
 */
#include "Simulator/SimulatedHostOptions.h"

#include "Simulator/CameraProfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using Options = SimulatedHostOptions;

// Options without a value. Being listed here makes parse refuse "--cloud=x"; a flag added here
// also needs its own branch in parse, or it falls to the last one and sets help.
constexpr std::array<std::string_view, 7> kFlags{"--no-camera", "--driver-not-installed", "--driver-not-loaded",
                                                 "--cloud", "--newer-firmware", "--help", "-h"};

[[noreturn]] void fail(const std::string& problem) { throw std::invalid_argument(problem + " (see --help)"); }

std::vector<std::string> profileNames() {
    try {
        return CameraProfile::names();
    } catch (const fs::filesystem_error& error) {
        fail("the camera profiles in " + CameraProfile::folder().string() + " cannot be listed: " +
             error.code().message());
    }
}

// "MODEL=VERSION": a model name of letters and digits, a dotted version of digits.
void addCloudFirmware(Options& options, const std::string& text) {
    const auto equals = text.find('=');
    const std::string model = text.substr(0, equals);
    const std::string version = equals == std::string::npos ? "" : text.substr(equals + 1);
    const auto isDigit = [](unsigned char c) { return std::isdigit(c) != 0; };
    const bool modelOK = !model.empty() && std::ranges::all_of(model, [](unsigned char c) { return std::isalnum(c) != 0; });
    // Digits at both ends and no ".." leave no empty part between the dots: 1.1.0 passes, while
    // .1, 1. and 1..0 fail. The empty check comes first, since front and back need a character.
    const bool versionOK = !version.empty() && isDigit(version.front()) && isDigit(version.back()) &&
                           version.find("..") == std::string::npos &&
                           std::ranges::all_of(version, [&](unsigned char c) { return isDigit(c) || c == '.'; });
    if (!modelOK || !versionOK) fail("--cloud-firmware takes MODEL=VERSION, such as KV7488=1.1.0, not \"" + text + "\"");
    // emplace keeps an existing entry and reports false, so a second version for a model is
    // refused even when it is the same one.
    if (!options.cloudFirmware.emplace(model, version).second) fail("two cloud firmware versions for " + model);
    options.cloud = true;
}

// Goes through addCloudFirmware, so --newer-firmware given twice, or beside --cloud-firmware for
// the default model, fails as a second version.
void addNewerFirmware(Options& options) {
    std::string version;
    try {
        version = Options::newerFirmware(CameraProfile::named(Options::kDefaultProfile).firmware);
    } catch (const std::exception& error) {
        // std::stol may throw std::out_of_range, which is no std::invalid_argument; the wide catch
        // turns it into one.
        fail(std::string("--newer-firmware: ") + error.what());
    }
    addCloudFirmware(options, std::string(Options::kDefaultProfile) + "=" + version);
}

AVMediaType mediaTypeOf(const std::string& name) {
    for (const auto& medium : Options::kCaptureMedia)
        if (name == medium.name) return medium.mediaType;
    fail("no capture \"" + name + "\": give video or audio");
}

// A name the file system cannot look up (too long, a link loop, a folder it
// may not read) is no profile either; the error says why.
void checkProfile(const std::string& name) {
    const std::string problem = "no camera profile \"" + name + "\"";
    // A slash would let the name lead out of the profile folder. The throws here carry no help
    // hint, because parse adds it.
    if (name.empty() || name.find('/') != std::string::npos) throw std::invalid_argument(problem);
    std::error_code error;
    const auto status = fs::status(CameraProfile::folder() / (name + ".json"), error);
    // A missing file can set the error code too, so it is tested first to keep the message plain.
    if (status.type() == fs::file_type::not_found) throw std::invalid_argument(problem);
    if (error) throw std::invalid_argument(problem + ": " + error.message());
    if (status.type() != fs::file_type::regular) throw std::invalid_argument(problem);
}

// Camera::parse and states share this table, so states lists the words in this order, whatever
// order was typed.
constexpr std::pair<const char*, bool Options::Camera::*> kCameraStates[] = {
    {"locked", &Options::Camera::locked},
    {"encrypted", &Options::Camera::encrypted},
    {"card-error", &Options::Camera::cardError},
    {"charger", &Options::Camera::charger},
};

// Both driver flags share one given mark, so repeating the same flag fails just as two different
// ones do.
void setDriver(Options& options, Options::Driver driver, bool& given) {
    if (given) fail("give the driver's state once");
    options.driver = driver;
    given = true;
}

}  // namespace

// Cuts the text at each '+'. For "KV7488+locked+charger" end is 6 and next 13, so the first state
// has 13 - 6 - 1 = 6 characters, "locked"; then end is 13, no further '+' is found and the rest,
// "charger", is the last state.
SimulatedHostOptions::Camera SimulatedHostOptions::Camera::parse(const std::string& text) {
    Camera camera;
    std::size_t end = text.find('+');
    camera.profile = text.substr(0, end);
    checkProfile(camera.profile);
    while (end != std::string::npos) {
        const std::size_t next = text.find('+', end + 1);
        const std::string state = text.substr(end + 1, next == std::string::npos ? next : next - end - 1);
        const auto known = std::ranges::find(kCameraStates, state, [](const auto& entry) { return std::string_view(entry.first); });
        // A trailing or doubled '+' gives an empty state, which is not in the table and so is
        // refused.
        if (known == std::end(kCameraStates))
            throw std::invalid_argument("no camera state \"" + state + "\" in \"" + text + "\"");
        camera.*known->second = true;
        end = next;
    }
    return camera;
}

std::vector<std::string> SimulatedHostOptions::Camera::states() const {
    std::vector<std::string> names;
    for (const auto& [name, state] : kCameraStates)
        if (this->*state) names.emplace_back(name);
    return names;
}

SimulatedHostOptions SimulatedHostOptions::parse(const std::vector<std::string>& arguments) {
    Options options;
    std::vector<Camera> cameras;
    bool noCamera = false;
    bool driverGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> value;
        // Splits at the first '=', so "--cloud-firmware=KV7488=1.1.0" leaves "KV7488=1.1.0" as the
        // value. An argument with a single dash stays whole.
        if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        const auto takeValue = [&] {
            // An attached value wins; otherwise the next argument is taken and i moves past it, so
            // the loop does not read it again as an option. "--root=" has an attached but empty
            // value and fails without touching the next argument.
            if (!value && i + 1 < arguments.size()) value = arguments[++i];
            if (!value || value->empty()) fail(option + " needs a value");
            return *value;
        };
        if (option == "--camera") {
            try {
                cameras.push_back(Camera::parse(takeValue()));
            } catch (const std::invalid_argument& error) {
                fail(error.what());
            }
        } else if (option == "--root") {
            std::error_code error;
            options.root = fs::absolute(takeValue(), error);
            if (error) fail("--root: " + error.message());
        } else if (option == "--admin-password") {
            options.administratorPassword = takeValue();
        } else if (option == "--cloud-firmware") {
            addCloudFirmware(options, takeValue());
        } else if (option == "--refuse-capture") {
            options.refusedCapture.insert(mediaTypeOf(takeValue()));
        } else if (std::ranges::find(kFlags, option) != kFlags.end()) {
            if (value) fail(option + " takes no value");
            if (option == "--no-camera") noCamera = true;
            else if (option == "--driver-not-installed") setDriver(options, Driver::notInstalled, driverGiven);
            else if (option == "--driver-not-loaded") setDriver(options, Driver::notLoaded, driverGiven);
            else if (option == "--cloud") options.cloud = true;
            else if (option == "--newer-firmware") addNewerFirmware(options);
            else options.help = true;
        } else if (option.starts_with("--")) {
            fail("no option " + option);
        } else {
            options.applicationArguments.push_back(arguments[i]);
        }
    }
    if (noCamera && !cameras.empty()) fail("--no-camera and --camera exclude each other");
    for (const Camera& camera : cameras) {
        // Each camera counts itself once, so more than one means a duplicate. Only the profile is
        // compared: "KV7488" and "KV7488+locked" clash too.
        if (std::ranges::count(cameras, camera.profile, &Camera::profile) > 1)
            fail("two cameras of profile " + camera.profile + " would share a serial");
    }
    // options.cameras starts with the default camera. With --no-camera the empty list replaces it;
    // with neither option it stays.
    if (noCamera || !cameras.empty()) options.cameras = std::move(cameras);
    // The list is dropped; the call is made for its exception, so an unreadable folder is reported
    // before usage is asked for.
    if (options.help) profileNames();  // what the usage lists
    return options;
}

// Splits at the dots, raises the second number and sets the later ones to 0: "1.0.2" gives 1, 0, 2
// and becomes "1.1.0". A lone "3" is read as 3.0 and becomes "3.1". A part that does not begin
// with a number makes std::stol throw.
std::string SimulatedHostOptions::newerFirmware(const std::string& version) {
    std::vector<long> numbers;
    std::size_t start = 0;
    for (std::size_t dot; (dot = version.find('.', start)) != std::string::npos; start = dot + 1)
        numbers.push_back(std::stol(version.substr(start, dot - start)));
    numbers.push_back(std::stol(version.substr(start)));
    if (numbers.size() < 2) numbers.push_back(0);
    ++numbers[1];
    std::string newer = std::to_string(numbers[0]);
    for (std::size_t i = 1; i < numbers.size(); ++i) newer += "." + std::to_string(i == 1 ? numbers[1] : 0);
    return newer;
}

// The option and state words and the default password are written out by hand, so a change to the
// parser, kCameraStates or administratorPassword must be repeated here.
std::string SimulatedHostOptions::usage(const std::string& program) {
    std::string profiles;
    for (const auto& name : profileNames()) profiles += " " + name;
    return "Usage: " + program + " [options]\n"
           "Runs Stelvane Body on a simulated Mac with simulated cameras.\n\n"
           "  --camera PROFILE[+STATE...]  plug in a camera of that profile at start (repeatable);\n"
           "                               STATE is locked, encrypted, card-error or charger\n"
           "                               (its battery charges; without, it drains)\n"
           "  --no-camera                  start with no camera plugged in\n"
           "  --driver-not-installed       the camera driver is missing from /Library/Extensions\n"
           "  --driver-not-loaded          the driver is installed but not loaded: the application\n"
           "                               loads it and asks for the administrator's password\n"
           "  --root FOLDER                the simulated Mac's root folder (default: a fresh\n"
           "                               temporary folder, removed at the end)\n"
           "  --admin-password TEXT        the password of its administrator \"" + std::string(kAdministrator) +
           "\" (default \"stelvane\")\n"
           "  --cloud                      the maker's cloud service, simulated on this machine: the\n"
           "                               newest firmware of each model is its profile's own\n"
           "  --cloud-firmware MODEL=VERSION  the cloud offers this newest firmware for the model\n"
           "                               (repeatable; implies --cloud)\n"
           "  --newer-firmware             the cloud offers a newer firmware for the default camera\n"
           "  --refuse-capture MEDIA       the user refuses the application the webcam's video or\n"
           "                               audio (MEDIA video or audio; repeatable)\n"
           "  --help                       this text\n\n"
           "Default: one " + std::string(kDefaultProfile) + " camera, the driver installed and loaded.\n"
           "Other options go to Qt (such as -platform offscreen).\n\n"
           "Profiles:" + profiles + "\n";
}
