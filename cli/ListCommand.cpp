// `list`: the adapters, each with the exact value --port takes.
#include <CLI/CLI.hpp>

#include "cli/ChipName.h"
#include "cli/Commands.h"
#include "dongle/AccessAdvice.h"
#include "dongle/Text.h"

namespace ombrel::cli {
namespace {

// Each listed adapter becomes a tab-separated line (port ID, chip, and location when known) and an
// entry under "adapters". Adapters that were found but refused appear only under "refused" and in
// the advice.
Outcome RunList(Session& session, Output& out) {
    std::vector<RefusedAdapter> refused;
    const std::vector<AdapterEntry> found = session.listAdapters(&refused);
    Json adapters = Json::array();
    for (const AdapterEntry& entry : found) {
        out.line(std::to_string(entry.portId) + "\t" + ChipName(entry.type) +
                 (entry.location.empty() ? "" : "\t" + entry.location));
        adapters.push_back(Json{
            {"port", entry.portId}, {"chip", ChipName(entry.type)}, {"location", entry.location}});
    }
    Json refusedJson = Json::array();
    for (const RefusedAdapter& r : refused)
        refusedJson.push_back(
            Json{{"location", r.location},
                 {"cause", r.status == FtStatus::AccessDenied ? "access denied" : "busy"}});
    out.set("adapters", adapters);
    out.set("refused", refusedJson);
    std::string advice;
    // The advice lines are joined with single spaces, because a failure message must be one line.
    for (const std::string& line : AccessAdviceLines(refused))
        advice += (advice.empty() ? "" : " ") + line;
    // With no usable adapter the advice becomes the failure (exit 3). With at least one adapter it
    // is only a hint on standard error, and the command succeeds.
    if (found.empty())
        return Failure(ExitCode::NoAdapter, advice.empty() ? _("Kein Adapter gefunden.") : advice);
    if (!advice.empty()) std::fprintf(stderr, "%s\n", advice.c_str());
    return {};
}

}  // namespace

Command RegisterList(CLI::App& app) {
    CLI::App* sub = app.add_subcommand("list", _("Adapter mit Port-ID und Chiptyp auflisten"));
    return {sub, RunList};
}

}  // namespace ombrel::cli
