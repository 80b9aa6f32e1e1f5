// pelmo-cli: runs the recovery engine headless over an image file, for the
// benchmarks and integration tests. Not part of the program's user interface.

#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BadSectorOpener.h"
#include "CommandSupport.h"
#include "Commands.h"
#include "EngineRecords.h"
#include "SaveFolder.h"
#include "Usage.h"
#ifdef PELMO_CLI_FILE_TRACE
#include "FileTypes.h"
#endif

namespace {

#ifdef PELMO_CLI_FILE_TRACE
constexpr char kSignatureFolder[] = PELMO_CLI_SIGNATURE_FOLDER;
#else
constexpr char kSignatureFolder[] = "";
#endif

// A mistake in the command line: shown with the usage, exit code 2.
class UsageError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The commands after a mistake: on standard error, exit code 2.
int Usage() {
  std::fputs(cli::SynopsisText().c_str(), stderr);
  std::fputs("pelmo-cli --help tells every option, File Trace's types and the exit codes\n", stderr);
  return 2;
}

// Asked for: on standard output, exit code 0.
int Help() {
  std::fputs(cli::UsageText(kSignatureFolder).c_str(), stdout);
  return 0;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

// The options each command takes; "--name" takes a value, "--name!" is a flag.
const std::map<std::string, std::set<std::string>>& KnownOptions() {
  static const std::map<std::string, std::set<std::string>> known = {
      {"quick", {"--list!", "--save", "--deleted-only!", "--bad-sectors"}},
      {"extensive",
       {"--fs", "--start", "--count", "--volume", "--list!", "--save", "--deleted-only!", "--bad-sectors"}},
      {"trace",
       {"--types", "--start", "--count", "--size-mb", "--signatures", "--list!", "--save", "--bad-sectors"}},
      {"partitions", {"--bad-sectors"}},
  };
  return known;
}

// "--name value" and "--flag" arguments after the command and the image.
class Options {
 public:
  Options(const std::set<std::string>& known, int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i) {
      const std::string name = argv[i];
      const bool flag = known.contains(name + "!");
      if (!flag && !known.contains(name)) throw UsageError("unknown option or argument \"" + name + "\"");
      // Taking the last of two would act on a value the user may not have meant.
      if (!flag && values_.contains(name)) throw UsageError(name + " is given twice; give it once");
      if (flag) {
        values_[name] = "";
      } else if (i + 1 < argc) {
        values_[name] = argv[++i];
      } else {
        throw UsageError(name + " needs a value");
      }
    }
  }
  bool Has(const std::string& name) const { return values_.contains(name); }
  std::optional<std::string> Text(const std::string& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  // A whole decimal number within [least, most]; anything else is a usage error.
  std::optional<uint64_t> Number(const std::string& name, uint64_t least = 0, uint64_t most = UINT64_MAX) const {
    const auto text = Text(name);
    if (!text) return std::nullopt;
    uint64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (text->empty() || error != std::errc() || stop != end || value < least || value > most) {
      throw UsageError(name + " takes a number from " + std::to_string(least) + " to " + std::to_string(most) +
                       ", not \"" + *text + "\"");
    }
    return value;
  }

 private:
  std::map<std::string, std::string> values_;
};

cli::OutputChoice OutputOf(const Options& options) {
  return {options.Has("--list"), options.Text("--save"), options.Has("--deleted-only")};
}

cli::RangeChoice RangeOf(const Options& options) { return {options.Number("--start", 0, UINT32_MAX), options.Number("--count", 1, UINT32_MAX)}; }

uint16_t FileSystemCode(const std::string& name) {
  if (name == "fat16") return engine::kFileSystemFat16;
  if (name == "fat32") return engine::kFileSystemFat32;
  if (name == "ntfs") return engine::kFileSystemNtfs;
  throw UsageError("unknown file system \"" + name + "\"");
}

cli::ImageChoice ImageOf(const std::string& path, const Options& options) {
  cli::ImageChoice image{path, {}};
  if (const auto list = options.Text("--bad-sectors")) {
    try {
      image.BadSectors = cli::ParseSectorList(*list);
    } catch (const std::invalid_argument& error) {
      throw UsageError(std::string("--bad-sectors: ") + error.what());
    }
  }
  return image;
}

int Run(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) return Help();
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const auto known = KnownOptions().find(command);
  if (known == KnownOptions().end()) throw UsageError("unknown command \"" + command + "\"");
#ifndef PELMO_CLI_FILE_TRACE
  if (command == "trace") throw UsageError("this pelmo-cli was built without File Trace");
#endif
  const Options options(known->second, argc, argv, 3);
  const cli::ImageChoice image = ImageOf(argv[2], options);
  if (options.Has("--deleted-only") && !options.Has("--save")) throw UsageError("--deleted-only goes with --save");
  // Refused before the scan, which may take hours.
  if (const auto folder = options.Text("--save"); folder && cli::RefusedSaveFolder(*folder, image.Path)) return 2;
  if (command == "quick") return cli::RunQuickScan(image, OutputOf(options));
  if (command == "extensive") {
    const auto fs = options.Text("--fs");
    if (!fs) throw UsageError("extensive needs --fs");
    std::optional<int> volume;
    if (const auto k = options.Number("--volume", 1, INT32_MAX)) volume = static_cast<int>(*k);
    return cli::RunExtensiveScan(image, FileSystemCode(*fs), RangeOf(options), volume, OutputOf(options));
  }
#ifdef PELMO_CLI_FILE_TRACE
  if (command == "trace") {
    const auto types = options.Text("--types");
    if (!types) throw UsageError("trace needs --types");
    const int sizeMB = static_cast<int>(options.Number("--size-mb", 1, 20).value_or(1));
    const std::string signatureFolder = options.Text("--signatures").value_or(kSignatureFolder);
    const std::vector<std::string> knownTypes = cli::KnownFileTypes(signatureFolder);
    if (knownTypes.empty()) {
      std::fprintf(stderr, "pelmo-cli: there is no signature database (Raw.dat) in %s\n", signatureFolder.c_str());
      return 2;
    }
    std::vector<std::string> extensions;
    try {
      extensions = cli::ChosenExtensions(*types, knownTypes);
    } catch (const std::invalid_argument& error) {
      std::string names;
      for (const std::string& name : knownTypes) names += (names.empty() ? "" : ", ") + name;
      std::fprintf(stderr, "pelmo-cli: %s. The types it knows (any case): %s\n", error.what(), names.c_str());
      return 2;
    }
    return cli::RunFileTrace(image, extensions, RangeOf(options), sizeMB, signatureFolder, OutputOf(options));
  }
#endif
  return cli::RunPartitionSearch(image);
}

int RunReportingErrors(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "pelmo-cli: %s\n", error.what());
    return Usage();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pelmo-cli: %s\n", error.what());
    return 2;
  }
}

// Standard output that could not take all of the list or the table (a reader
// that closed its pipe, as `head` does; a full disk) leaves it incomplete: not
// everything asked for was done, which is exit code 1 unless the run ended
// worse. A closed pipe would otherwise end the process by SIGPIPE (status 141),
// which says nothing of the scan or the save; they go on without the reader.
int WithOutputWritten(int status) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  std::fputs("pelmo-cli: what it printed on standard output is incomplete: the output could not be written "
             "(its reader closed it, or its disk is full)\n",
             stderr);
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // A file past the size limit of the process (ulimit -f) would end it with no
  // report: ignored, the write fails (EFBIG) and the save names the file cut
  // short as larger than the save folder takes, and goes on.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  return WithOutputWritten(RunReportingErrors(argc, argv));
}
