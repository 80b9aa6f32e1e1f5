#pragma once
// The file types File Trace looks for, as the command line names them: the
// extensions of the signature database, without their dot, in any case.

#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// The extensions of the database in `signatureFolder` as it writes them, without
// their dot ("7z", "accdb", ... "zip"), each once, sorted; empty when there is no
// database there.
std::vector<std::string> KnownFileTypes(const std::string& signatureFolder);

// Names the database does not know, each as the user wrote it.
class UnknownFileTypes : public std::invalid_argument {
 public:
  explicit UnknownFileTypes(const std::vector<std::string>& names);
};

// The database's own extensions ("." and the known name) for the names of a
// comma-separated list, each once, in the order given: "JPG,.png,jpg" gives
// ".jpg", ".png". Throws UnknownFileTypes naming every name that is not known,
// and std::invalid_argument for a list that names nothing.
std::vector<std::string> ChosenExtensions(const std::string& list, const std::vector<std::string>& known);

}  // namespace cli
