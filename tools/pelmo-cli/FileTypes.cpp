/*
 * Turns the signature database into a list of type names and checks the user's list against it.
 * KnownFileTypes gives the names without their dot, and ChosenExtensions looks each wanted name up
 * among them and puts the dot back. Case is ignored in comparisons, but results keep the
 * database's spelling.
 */
#include "FileTypes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "signatures/SignatureDatabase.h"

namespace cli {
namespace {

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values, which a plain char above 127 can be, hence the
  // unsigned char parameter.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "\"" : ", \"") + name + "\"";
  return text;
}

}  // namespace

std::vector<std::string> KnownFileTypes(const std::string& signatureFolder) {
  const std::filesystem::path path =
      std::filesystem::path(signatureFolder) / std::filesystem::path(engine::kSignatureDatabaseName);
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened yields no bytes here rather than an error.
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> names;
  for (const engine::RawSignatureRecord& record : engine::ParseSignatureDatabase(bytes)) {
    // A record without an extension has no item in the File Types tree: it cannot be chosen.
    if (record.Extension.size() < 2 || record.Extension.front() != '.') continue;
    // Skips the dot: ".7z" is listed as "7z".
    names.emplace_back(record.Extension.begin() + 1, record.Extension.end());
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

UnknownFileTypes::UnknownFileTypes(const std::vector<std::string>& names)
    : std::invalid_argument((names.size() == 1 ? "File Trace knows no file type " : "File Trace knows no file types ") +
                            Joined(names)) {}

std::vector<std::string> ChosenExtensions(const std::string& list, const std::vector<std::string>& known) {
  std::vector<std::string> chosen, unknown;
  std::istringstream in(list);
  for (std::string given; std::getline(in, given, ',');) {
    // Just one leading dot is dropped, so ".PNG" is looked up as "png".
    const std::string name = Lower(given.starts_with(".") ? given.substr(1) : given);
    // Empty items are passed over, so "jpg,,zip" gives two types.
    if (name.empty()) continue;
    // The database's own spelling: carving matches the extension as it is written there.
    const auto own = std::find_if(known.begin(), known.end(), [&](const std::string& k) { return Lower(k) == name; });
    if (own == known.end()) {
      // Collected instead of thrown at once, so that one message can name them all.
      unknown.push_back(given);
      continue;
    }
    if (std::find(chosen.begin(), chosen.end(), "." + *own) == chosen.end()) chosen.push_back("." + *own);
  }
  // Tested before the empty choice: a list of nothing but unknown names also leaves `chosen`
  // empty, and should be answered with those names.
  if (!unknown.empty()) throw UnknownFileTypes(unknown);
  if (chosen.empty()) throw std::invalid_argument("--types names no file type");
  return chosen;
}

}  // namespace cli
