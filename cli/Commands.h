#pragma once

#include <functional>
#include <string>

#include "cli/Output.h"
#include "cli/Session.h"

namespace CLI {
class App;
}

namespace ombrel::cli {

// Every subcommand: an options struct, a function that registers it with the parser and
// hands back how to run it once the parse is done.
using CommandRun = std::function<Outcome(Session&, Output&)>;

struct Command {
    CLI::App* parsed = nullptr;  // the subcommand, to see which one was given
    CommandRun run;
    bool usesAdapters = true;  // false: the backend is not even set up
};

Command RegisterList(CLI::App& app);
Command RegisterRead(CLI::App& app);
Command RegisterWrite(CLI::App& app);
Command RegisterCheck(CLI::App& app);
Command RegisterVersion(CLI::App& app);
Command RegisterInfo(CLI::App& app);
Command RegisterCalibrate(CLI::App& app);
Command RegisterWatch(CLI::App& app);
Command RegisterFlash(CLI::App& app);
Command RegisterImage(CLI::App& app);
Command RegisterEeprom(CLI::App& app);
Command RegisterAdapters(CLI::App& app);
Command RegisterAdapter(CLI::App& app);

}  // namespace ombrel::cli
