/*
 * Runs a loopback HTTP or HTTPS server as a child process and talks to it only through two files
 * in a private temporary folder. setAnswer rewrites the answers file with every answer set so far,
 * and requests() parses the request log from its start on each call. start must come first: it
 * empties both files, makes the certificate when tls is set, and learns the port that url() and
 * port() report. Bodies in both files are written as lowercase hex, so newlines and arbitrary
 * bytes fit the one-field-per-line layout.
 */
#pragma once
// The provider's XML service on loopback (tests/support/provider_stand_in.py): answers set by
// the test, every request recorded. HTTPS uses a self-signed certificate made at start.

#include <strings.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace orvane::test {

// One request as read back from the log; any field the log did not carry for it stays at its
// default.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    bool hasStrXml = false;
    std::string strXml;  // the decoded strXML query value
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string plain;  // the deciphered content request

    // Names match without regard to case and the first match wins; a missing header gives an empty
    // string, the same as an empty value, so hasHeader is the way to tell the two apart.
    std::string header(const std::string& name) const {
        for (const auto& [n, v] : headers) {
            if (strcasecmp(n.c_str(), name.c_str()) == 0) {
                return v;
            }
        }
        return {};
    }
    bool hasHeader(const std::string& name) const {
        for (const auto& [n, v] : headers) {
            if (strcasecmp(n.c_str(), name.c_str()) == 0) {
                return true;
            }
        }
        return false;
    }
};

// The reply for one path, written into the answers file by setAnswer.
struct StandInAnswer {
    int status = 200;
    std::string body;
    int delayMs = 0;
    bool encipher = false;  // sent enciphered with the content key
};

// Two lowercase digits per byte, high nibble first: the byte 0x3A gives "3a", and an empty input
// gives an empty string.
inline std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// Reads whole digit pairs only, so a trailing odd digit is dropped: "ab1" gives the single byte
// 0xab.
inline std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

class ProviderStandIn {
  public:
    // Makes a self-signed certificate for localhost and 127.0.0.1 with the openssl program.
    static bool makeCertificate(const std::filesystem::path& dir, std::string& why) {
        // Writes key.pem and cert.pem into dir with an unencrypted (-nodes) P-256 key, valid for
        // one day.
        const ProcessResult r = runProcess(
            {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext",
             "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", (dir / "key.pem").string(),
             "-out", (dir / "cert.pem").string()});
        // why gets openssl's standard error even when it succeeds; only the exit code decides the
        // result.
        why = r.err;
        return r.exitCode == 0;
    }

    // Starts the server; tls makes it HTTPS with certificateFile(). With a content key the
    // server deciphers and checks content requests and can encipher answers. Port 0: any free
    // port.
    bool start(bool tls, const std::string& content_key = {}, int port = 0) {
        tls_ = tls;
        // Both files exist and are empty before the server starts, so requests() returns nothing
        // until a request is logged.
        writeFile(answersFile(), "");
        writeFile(logFile(), "");
        std::vector<std::string> argv = {
            systemPython(), std::string(ORVANE_SOURCE_DIR) + "/tests/support/provider_stand_in.py",
            "--answers",    answersFile().string(),
            "--log",        logFile().string()};
        // An empty key leaves the flag out entirely.
        if (!content_key.empty()) {
            argv.insert(argv.end(), {"--content-key", content_key});
        }
        if (port != 0) {
            argv.insert(argv.end(), {"--port", std::to_string(port)});
        }
        if (tls) {
            // On failure error_ holds openssl's error output and no server is started.
            if (!makeCertificate(dir_.path(), error_)) {
                return false;
            }
            argv.insert(argv.end(), {"--cert", certificateFile().string(), "--key",
                                     (dir_.path() / "key.pem").string()});
        }
        if (!server_.start(argv)) {
            error_ = server_.error();
            return false;
        }
        return true;
    }

    void setAnswer(const std::string& path, const StandInAnswer& answer) {
        // A later call for the same path replaces the earlier answer. The whole file is rewritten
        // from answers_, sorted by path, so it always holds every answer: status 404, no delay and
        // body "ok" give "PATH /x", "STATUS 404", "DELAY_MS 0", "BODY-HEX 6f6b", "END" on separate
        // lines.
        answers_[path] = answer;
        std::string text;
        for (const auto& [p, a] : answers_) {
            text += "PATH " + p + "\nSTATUS " + std::to_string(a.status) + "\nDELAY_MS " +
                    std::to_string(a.delayMs) + "\nBODY-HEX " + toHex(a.body) +
                    (a.encipher ? "\nENCIPHER 1" : "") + "\nEND\n";
        }
        writeFile(answersFile(), text);
    }

    // Each log line is "KEY value". METHOD starts a fresh request and END appends it, so lines
    // after the last END are not returned. Unknown keys are ignored.
    std::vector<RecordedRequest> requests() const {
        std::vector<RecordedRequest> all;
        RecordedRequest current;
        std::istringstream lines(readFile(logFile()));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t space = line.find(' ');
            const std::string key = line.substr(0, space);
            const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
            if (key == "METHOD") {
                current = {};
                current.method = value;
            } else if (key == "TARGET") {
                current.target = value;
            } else if (key == "STRXML-HEX") {
                current.hasStrXml = true;
                current.strXml = fromHex(value);
            } else if (key == "HEADER") {
                // Splits at the first ": "; a line without one becomes a header name with an empty
                // value.
                const size_t colon = value.find(": ");
                current.headers.emplace_back(value.substr(0, colon), colon == std::string::npos
                                                                         ? ""
                                                                         : value.substr(colon + 2));
            } else if (key == "BODY-HEX") {
                current.body = fromHex(value);
            } else if (key == "PLAIN-HEX") {
                current.plain = fromHex(value);
            } else if (key == "END") {
                all.push_back(current);
            }
        }
        return all;
    }

    std::string url(const std::string& path) const {
        return std::string(tls_ ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    int port() const { return server_.port(); }
    std::filesystem::path certificateFile() const { return dir_.path() / "cert.pem"; }
    const std::string& error() const { return error_; }

  private:
    std::filesystem::path answersFile() const { return dir_.path() / "answers.txt"; }
    std::filesystem::path logFile() const { return dir_.path() / "requests.log"; }

    // Declared before server_, so it is destroyed after it: the server process is gone before the
    // folder holding its files is removed.
    TempDir dir_;
    ServerProcess server_;
    bool tls_ = false;
    // Every answer set so far, kept so that each setAnswer can write the complete file again.
    std::map<std::string, StandInAnswer> answers_;
    std::string error_;
};

}  // namespace orvane::test
