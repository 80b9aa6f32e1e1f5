#pragma once
// What the commands share: file-system names, the chosen range, counts in words,
// the check of the save folder, and the hand-over of a finished scan's results
// to the listing and the saving.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Commands.h"
#include "EngineContext.h"
#include "ImageSession.h"
#include "VolumeTree.h"

namespace cli {

const char* FileSystemName(uint16_t code);
// "fat16", "fat32" or "ntfs": the value of --fs.
const char* FileSystemOption(uint16_t code);

// "1 file", "2 files": every count the tool prints.
std::string Counted(uint64_t count, const char* one, const char* many);

// "1.5 MB", "300 KB", "12 bytes".
std::string SizeText(uint64_t bytes);

// A path as a shell command takes it: quoted when it holds anything but letters,
// digits and "/._-+,:@%".
std::string ShellWord(const std::string& text);

// A command the tool suggests, indented as it prints commands, asking for what
// the user asked of this one: listing, saving (with --deleted-only where
// `keepDeletedOnly`). One that asked for neither lists.
std::string SuggestedCommand(const std::string& command, const OutputChoice& output, bool keepDeletedOnly = false);
// After the commands suggested to one that asked for neither a list nor a save:
// a line saying how to save ("\n(--save DIR ...)"); empty otherwise.
std::string HowToSave(const OutputChoice& output);

// The given range, or from its start to the end of the image.
void ChooseRangeOrWhole(ImageSession& session, uint16_t code, const RangeChoice& range);

// Says so when the image ends before the volume read does (how much of it the
// image holds, the rest counted as unreadable); true when it does.
bool TellImageCutShort(ImageSession& session);

// For an image that ends before its volume's folders and files begin (within
// its FATs), why no scan can find them in it; nothing when it holds some.
std::optional<std::string> NoFilesInCutImage(ImageSession& session);

// What the command says when its scan found nothing the user asked for (no
// file, or no deleted file for a save of deleted files): what it means and
// what to try next.
using NothingFoundAdvice = std::function<std::string(const ResultCounts& found)>;

// Lists and saves what the scan left in the result store; returns the exit code:
// 0 when all was done and every file saved is whole; 1 when the scan found
// nothing asked for, a sector could not be read (also one an image cut short
// lacks), a file was not saved whole (saved along a guessed layout or at the
// chosen size, damaged, overwritten, cut short or failed) or the save could not
// go on; 2 when the save folder became one that cannot be saved into during the
// scan. A save stopped by Ctrl+C, TERM or HUP ends the process by that signal
// once its report is out.
int Deliver(ImageSession& session, const OutputChoice& output, const NothingFoundAdvice& advice);

}  // namespace cli
