/*
 * Adds the "info" subcommand, which opens a session to one unit, sends a single controller data
 * read and prints the model, software version and IP address decoded from the reply. The command's
 * callback builds the connection from the shared options, opens the session and hands the reply
 * bytes to DecodeControllerData through the RunCommand callback. Text goes to ctx.out as three
 * lines or one JSON object, and every failure path leaves the exit code to connection.EndWith.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <ostream>

#include "cli/CliFailure.h"
#include "cli/CliPrompter.h"
#include "cli/Commands.h"
#include "cli/ConnectionOptions.h"

namespace {
constexpr uint16_t kControllerDataRead = 0x0501;
// Replies shorter than this are refused, so bytes 0 to 43 may always be read by the decoder.
constexpr size_t kControllerDataLength = 44;

struct ControllerData {
    std::string model;
    std::string version;
    std::string ipAddress;
};

// Model text, software version (blanks removed, one character kept after each point) and IP address
// of a controller data response.
bool DecodeControllerData(const uint8_t* p, size_t n, ControllerData* out) {
    if (n < kControllerDataLength) return false;
    // Model field is bytes 0 to 9, cut at the first NUL; with no NUL all ten bytes are kept.
    std::string model(reinterpret_cast<const char*>(p), 10);
    out->model = model.substr(0, model.find('\0'));
    char version[21] = {};
    size_t k = 0;
    // Version field is bytes 20 to 39 with blanks dropped; the 21st byte of the buffer stays NUL,
    // since at most 20 characters are copied. Bytes 10 to 19 are not read.
    for (size_t i = 20; i < 40; ++i)
        if (p[i] != ' ') version[k++] = static_cast<char>(p[i]);
    // Everything from two places after a point is cleared, so "V 1 . 2 3" becomes "V1.23" and then
    // "V1.2".
    for (size_t i = 0; i < 20; ++i)
        if (version[i] == '.')
            for (size_t j = i + 2; j < 20; ++j) version[j] = '\0';
    out->version = version;
    char ip[20];
    std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", p[40], p[41], p[42], p[43]);
    out->ipAddress = ip;
    return true;
}
}  // namespace

void AddInfoCommand(CLI::App& app, CliContext& ctx) {
    auto* cmd = app.add_subcommand("info", "Read the unit's model and software version (controller data read)");
    auto options = std::make_shared<ConnectionOptions>();
    auto json = std::make_shared<bool>(false);
    AddConnectionOptions(*cmd, *options);
    cmd->add_flag("--json", *json, "Print JSON instead of text");
    // Options and the flag are shared pointers so they outlive this function; ctx is taken by
    // reference and must outlive the command run.
    cmd->callback([&ctx, options, json] {
        CUnitSettings record;
        CCliPrompter prompter(ctx.err);
        CCliConnection connection(*options, record, prompter, ctx.err);
        CUnitSession& session = connection.Session();
        CCommuProcess& comm = session.Comm();
        if (!session.Open()) return connection.EndWith(ctx, *json);
        ControllerData data;
        bool decoded = comm.RunCommand(kControllerDataRead, comm.m_unitNumber, {},
                                       [&](CCommuProcess& self, uint16_t command, const uint8_t* p, size_t n) {
                                           // A reply that does not decode is passed to
                                           // ReportBadReply, whose result becomes the command's
                                           // result.
                                           return DecodeControllerData(p, n, &data) || self.ReportBadReply(command);
                                       });
        if (!decoded) return connection.EndWith(ctx, *json);
        if (*json) {
            nlohmann::json j = {{"unitModel", data.model}, {"softwareVersion", data.version},
                                {"unitIpAddress", data.ipAddress}, {"unitNumber", connection.UnitNumber()}};
            // The replace handler swaps bytes that are not valid UTF-8 for U+FFFD instead of
            // throwing.
            ctx.out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        } else {
            ctx.out << "Unit model: " << data.model << "\n"
                    << "Software version: " << data.version << "\n"
                    << "Unit IP address: " << data.ipAddress << "\n";
        }
        // Set only on success; every failure returns earlier through EndWith.
        ctx.exitCode = kExitClean;
    });
}
