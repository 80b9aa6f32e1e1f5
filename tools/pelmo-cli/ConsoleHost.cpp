#include "ConsoleHost.h"

#include <cstdio>

#include "SystemFiles.h"
#include "scans/QuickScan.h"
#include "signatures/FileTrace.h"
#include "Utf8Text.h"

namespace cli {

std::string ToUtf8(const std::u16string& text) { return engine::Utf16ToUtf8(text); }

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }

std::string ControlEscape(char c) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: {
      constexpr char kHex[] = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(c);
      return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    }
  }
}

std::string OnOneLine(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) shown += IsControl(c) ? ControlEscape(c) : std::string(1, c);
  return shown;
}

std::string ForConsole(const std::u16string& text) {
  const std::string shown = ConsolePath(text);
  // One pass: a report names every file, tens of thousands of lines. The
  // engine ends its lines with "\r\n"; every other control character is a name's.
  std::string lines;
  lines.reserve(shown.size());
  for (size_t at = 0; at < shown.size(); ++at) {
    if (shown[at] == '\r' && at + 1 < shown.size() && shown[at + 1] == '\n') {
      lines += '\n';
      ++at;
    } else if (IsControl(shown[at])) {
      lines += ControlEscape(shown[at]);
    } else {
      lines += shown[at];
    }
  }
  return lines;
}

void ConsoleHost::DriveTreeAddPartition(const std::string& parentPath, const std::string& text) {
  std::lock_guard lock(mutex_);
  partitionLines_.push_back(parentPath + "\t" + text);
}

void ConsoleHost::FileTypeTreeAddSignature(const engine::SignatureRecord& record) {
  std::lock_guard lock(mutex_);
  signatureRecords_.push_back(record);
}

namespace {

// The window's advice names its own steps ("Return to the first step ..."); the
// commands say what to do on the command line when the scan gives up.
bool SaidByTheCommand(const std::u16string& text) {
  return text == engine::kParametersNotFoundText || text == engine::kFileTraceParametersNotFoundText;
}

}  // namespace

void ConsoleHost::ShowMessage(const std::u16string& text, int32_t) {
  if (SaidByTheCommand(text)) return;
  std::fprintf(stderr, "%s\n", ForConsole(text).c_str());
}

bool ConsoleHost::AskQuestion(const std::u16string& text, int32_t) {
  std::fprintf(stderr, "question: %s -> %s\n", ForConsole(text).c_str(), AnswerYes ? "yes" : "no");
  return AnswerYes;
}

}  // namespace cli
