#pragma once
// Drives the real softphone from outside as a user would: xdotool moves the pointer to a skin
// button's place inside a window and clicks it, or types into the field that has the focus;
// ImageMagick's import photographs a window. What the windows show is followed through the
// program's UI trace (ORVANE_TRACE_UI=1), one line per window shown or hidden and per label
// text change, read from the file its standard error goes to.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace orvane::test {

using namespace std::chrono_literals;

struct SkinPoint {
    int x = 0;
    int y = 0;
};

// The centres of the places an entry section of a skin definition file names: BUTTONINFO
// ("N=NAME, x, y, w, h, ...") or PHONENUMBERINFO ("N=NAME, a, b, c, d, colour, x, y, w, h, ...").
inline std::map<int, SkinPoint> SkinPlaces(const std::filesystem::path& skin_file,
                                           const std::string& section) {
    std::map<int, SkinPoint> places;
    const int first = section == "PHONENUMBERINFO" ? 6 : 1;
    std::ifstream in(skin_file);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with("[")) {
            inside = line == "[" + section + "]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inside || line.starts_with(";") || equals == std::string::npos) {
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream rest(line.substr(equals + 1));
        for (std::string field; std::getline(rest, field, ',');) {
            fields.push_back(field);
        }
        if (fields.size() < size_t(first + 4)) {
            continue;
        }
        const int x = std::stoi(fields[first]);
        const int y = std::stoi(fields[first + 1]);
        const int w = std::stoi(fields[first + 2]);
        const int h = std::stoi(fields[first + 3]);
        places[std::stoi(line.substr(0, equals))] = {x + w / 2, y + h / 2};
    }
    return places;
}

// KEY=text lines of a language file (UTF-8, optional byte order mark).
inline std::map<std::string, std::string> LanguageTexts(const std::filesystem::path& file) {
    std::map<std::string, std::string> texts;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            texts[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return texts;
}

// xdotool and import on the display of the DISPLAY variable.
class DesktopDriver {
  public:
    explicit DesktopDriver(std::filesystem::path shots) : shots_(std::move(shots)) {
        std::filesystem::create_directories(shots_);
    }

    // (No --sync: it waits for ever when the pointer is already there, as for a repeated key.)
    bool Click(const std::string& window, SkinPoint at) {
        const bool done = Run({"xdotool", "mousemove", "--window", window, std::to_string(at.x),
                               std::to_string(at.y), "click", "1"});
        std::this_thread::sleep_for(150ms);
        return done;
    }
    bool Type(const std::string& text) { return Run({"xdotool", "type", "--delay", "60", text}); }
    // Confirms the message box that opened over the program's known windows: the visible
    // window of that title that is none of them gets the focus and a Return key.
    bool ConfirmMessageBox(const std::string& title, const std::vector<std::string>& known) {
        const auto list = shots_ / "windows.txt";
        std::filesystem::remove(list);
        if (RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                       list.string()) != 0) {
            return false;
        }
        std::stringstream ids(readFile(list));
        std::filesystem::remove(list);
        for (std::string id; std::getline(ids, id);) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(id));
            if (std::find(known.begin(), known.end(), hex) == known.end()) {
                return Run({"xdotool", "windowfocus", "--sync", id}) &&
                       Run({"xdotool", "key", "Return"});
            }
        }
        return false;
    }
    // Photographs the window into the screenshot folder as NAME.png.
    bool Screenshot(const std::string& window, const std::string& name) {
        return Run({"import", "-window", window, (shots_ / (name + ".png")).string()});
    }
    const std::filesystem::path& shots() const { return shots_; }

  private:
    static bool Run(const std::vector<std::string>& argv) { return RunCommand(argv) == 0; }
    std::filesystem::path shots_;
};

// The UI trace lines the program wrote so far, waited for with a bound.
class UiTraceLog {
  public:
    explicit UiTraceLog(std::filesystem::path file) : file_(std::move(file)) {}

    // The groups of the first trace line after the mark matching the pattern (whole-line
    // match, without the "UI " prefix; group 0 is the line); the mark then moves past it.
    std::optional<std::vector<std::string>> Wait(const std::string& pattern,
                                                 std::chrono::milliseconds bound = 15s) {
        const std::regex wanted(pattern);
        const auto give_up = std::chrono::steady_clock::now() + bound;
        do {
            const std::vector<std::string> lines = Lines();
            for (; mark_ < lines.size(); ++mark_) {
                std::smatch match;
                if (std::regex_match(lines[mark_], match, wanted)) {
                    ++mark_;
                    return std::vector<std::string>(match.begin(), match.end());
                }
            }
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < give_up);
        return std::nullopt;
    }
    // The window id of the next window shown with this skin file, or "".
    std::string WaitShown(const std::string& skin_file, std::chrono::milliseconds bound = 15s) {
        const auto match = Wait("shown " + Escape(skin_file) + " window (0x[0-9a-f]+) .*", bound);
        return match ? (*match)[1] : std::string();
    }
    bool WaitLabel(const std::string& skin_file, const std::string& label,
                   const std::string& text_pattern, std::chrono::milliseconds bound = 15s) {
        return Wait("label " + Escape(skin_file) + " " + label + " " + text_pattern, bound)
            .has_value();
    }
    // The last text the label was given, over the whole trace.
    std::string LastLabel(const std::string& skin_file, const std::string& label) const {
        const std::string prefix = "label " + skin_file + " " + label + " ";
        std::string text;
        for (const std::string& line : Lines()) {
            if (line.starts_with(prefix)) {
                text = line.substr(prefix.size());
            }
        }
        return text;
    }
    // Waits until the last text the label was given matches the pattern, whenever it came.
    bool WaitLastLabel(const std::string& skin_file, const std::string& label,
                       const std::string& text_pattern, std::chrono::milliseconds bound = 15s) {
        const std::regex wanted(text_pattern);
        const auto give_up = std::chrono::steady_clock::now() + bound;
        while (!std::regex_match(LastLabel(skin_file, label), wanted)) {
            if (std::chrono::steady_clock::now() >= give_up) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    // Everything the program wrote, for failure messages.
    std::string All() const { return readFile(file_); }
    static std::string Escape(const std::string& text) {
        return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    }

  private:
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::stringstream all(readFile(file_));
        for (std::string line; std::getline(all, line);) {
            if (line.starts_with("UI ")) {
                lines.push_back(line.substr(3));
            }
        }
        return lines;
    }

    std::filesystem::path file_;
    size_t mark_ = 0;
};

}  // namespace orvane::test
