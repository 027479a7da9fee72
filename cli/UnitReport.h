#pragma once

#include "cli/Output.h"
#include "settings/ReadoutReply.h"

namespace ombrel::cli {

// A read-out as results: the settings by their settings-file key, the identity, the
// references and the live values; as "key value" lines or as JSON objects.
void ReportReadout(const ReadoutReply& reply, Output& out);

// "V5.3" for the version byte 53.
std::string VersionText(std::uint8_t version);

}  // namespace ombrel::cli
