#pragma once
// What `pelmo-cli --help` prints: the commands, every option with its unit and
// default, and the exit codes (the README's table says the same).

#include <string>

namespace cli {

// The commands' lines alone, shown after a mistake.
std::string SynopsisText();

// Everything --help prints. `signatureFolder` is where File Trace's types are read from; empty in a build without File Trace.
std::string UsageText(const std::string& signatureFolder);

}  // namespace cli
