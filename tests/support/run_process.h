/*
 * Builds one shell command for popen: env, then quoted NAME=value pairs, then the quoted
 * arguments, with input from /dev/null and standard error redirected into a temporary file.
 * Standard output is read through the pipe, and standard error is read back from the file once the
 * program has ended.
 */
#pragma once
// Runs a program to completion with extra environment variables and captures its output.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orvane::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Wraps the string in single quotes and turns each embedded quote into '\'' : it's becomes
// 'it'\''s', so the shell passes every argument through unchanged.
inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// HOME and the XDG folders of a user whose files all live below `home`.
inline std::map<std::string, std::string> isolatedUserEnvironment(const std::string& home) {
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/data"},
            {"XDG_STATE_HOME", home + "/state"},
            {"XDG_CACHE_HOME", home + "/cache"}};
}

inline ProcessResult runProcess(const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& env = {}) {
    // mkstemp fills in the XXXXXX; the shell reopens the file by that name for the redirect.
    char err_template[] = "/tmp/orvane-stderr-XXXXXX";
    const int err_fd = ::mkstemp(err_template);
    std::string command = "env";
    for (const auto& [name, value] : env) {
        command += " " + shellQuote(name + "=" + value);
    }
    for (const auto& arg : argv) {
        command += " " + shellQuote(arg);
    }
    command += " </dev/null 2>" + shellQuote(err_template);
    ProcessResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe != nullptr) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.out.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        // -1 when the program was ended by a signal or popen failed.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (err_fd >= 0) {
        char buffer[4096];
        ssize_t n;
        ::lseek(err_fd, 0, SEEK_SET);
        while ((n = ::read(err_fd, buffer, sizeof buffer)) > 0) {
            result.err.append(buffer, static_cast<size_t>(n));
        }
        ::close(err_fd);
        ::unlink(err_template);
    }
    return result;
}

}  // namespace orvane::test
