/*
 * Builds the two texts the tool prints about itself from constant strings and, in a build with
 * PELMO_CLI_FILE_TRACE, from the type names found in a signature folder. The synopsis alone is the
 * short text; the full text starts with that same string, so the command lines are written once
 * for both. The details follow it, and then the type names, wrapped to fit under the options'
 * descriptions. Nothing is printed here: the callers get strings and choose the stream.
 */
#include "Usage.h"

#ifdef PELMO_CLI_FILE_TRACE
#include "FileTypes.h"
#endif

namespace cli {
namespace {

// The compiler joins neighbouring literals into one string, which lets the #ifdef drop the trace
// lines from the middle. Each piece therefore has to carry its own newline, or two lines of the
// text run together.
constexpr char kSynopsis[] =
    "usage:\n"
    "  pelmo-cli quick IMAGE [--list] [--save DIR [--deleted-only]]\n"
    "  pelmo-cli extensive IMAGE --fs fat16|fat32|ntfs [--start S] [--count N] [--volume K]\n"
    "            [--list] [--save DIR [--deleted-only]]\n"
#ifdef PELMO_CLI_FILE_TRACE
    "  pelmo-cli trace IMAGE --types TYPE,... [--start S] [--count N] [--size-mb M]\n"
    "            [--signatures DIR] [--list] [--save DIR]\n"
#endif
    "  pelmo-cli partitions IMAGE\n"
    "  pelmo-cli --help\n";

// Starts with a newline so that a blank line parts it from the synopsis it is appended to. Values
// stated here are written a second time in the code that parses them and have to be changed
// together: the 1 to 20 MB and the default of 1 for --size-mb, for instance, are also literals in
// main.cpp. The option descriptions start after 20 columns, the indent WrappedNames repeats.
constexpr char kDetails[] =
    "\n"
    "IMAGE is a copy of a drive in a file: for quick, one FAT16, FAT32 or NTFS volume\n"
    "(its first sector the volume's boot sector); extensive, trace and partitions\n"
    "also read an image of a whole disk.\n"
    "\n"
    "  quick        reads the volume's own records (its FAT or MFT): the files and\n"
    "               folders it still lists, deleted ones included, with their names\n"
    "  extensive    searches the sectors for the remains of FAT or NTFS volumes (after\n"
    "               a format, or for a lost partition), lists the volumes found and\n"
    "               rebuilds the folders of one of them; it also finds the files of\n"
    "               deleted folders whose entries were overwritten\n"
#ifdef PELMO_CLI_FILE_TRACE
    "  trace        File Trace: searches every sector for the start of a file of the\n"
    "               chosen types; the files found have numbers, not names\n"
#endif
    "  partitions   lists the volumes of a whole-disk image, one a line:\n"
    "               FILE SYSTEM <tab> FIRST SECTOR <tab> SECTORS\n"
    "\n"
    "  --list            prints every folder and file found on standard output, one a\n"
    "                    line: F|D <tab> live|deleted <tab> SIZE IN BYTES <tab> PATH\n"
    "  --save DIR        saves every file found into the folder DIR (made when missing;\n"
    "                    refused before the scan when it lies on the image being read\n"
    "                    or no file can be written there); Ctrl+C stops the save, as\n"
    "                    the exit codes tell\n"
    "  --deleted-only    saves the deleted files only\n"
    "  --fs NAME         the file system extensive looks for: fat16, fat32 or ntfs\n"
    "  --start S         the first sector searched, counted from the start of the image\n"
    "                    in sectors of 512 bytes (default 0)\n"
    "  --count N         how many sectors of 512 bytes are searched (default: to the end\n"
    "                    of the image)\n"
    "  --volume K        which of the volumes extensive found is read, from 1 (default 1)\n"
#ifdef PELMO_CLI_FILE_TRACE
    "  --types LIST      the file types trace looks for, comma-separated, in any case\n"
    "                    (names below)\n"
    "  --size-mb M       the size every file trace finds is saved with, 1 to 20 MB\n"
    "                    (default 1): trace cannot tell where a file ends, so a longer\n"
    "                    file is cut at M MB and a shorter one is followed by whatever\n"
    "                    came after it on the disk\n"
    "  --signatures DIR  the folder of the signature database Raw.dat (default: the\n"
    "                    build's)\n"
#endif
    "  --bad-sectors A-B,C,...  reads touching these sectors fail, as on a failing disk\n"
    "                    (to try the reports; every command takes it)\n"
    "  --help, -h        prints this text\n"
    "\n"
    "A deleted FAT file keeps only its first cluster on the disk: one of one cluster\n"
    "is saved whole when no other file claims that cluster and no deleted file of\n"
    "more began before it (where that one's later clusters lay is lost: they may\n"
    "have run into it, and it is saved along a guessed layout, to be checked);\n"
    "one of more is saved along a guessed layout (the clusters after its first,\n"
    "passing over those live files held before it was written), named in the report\n"
    "to be checked. Clusters another file holds now are written as zeros (\"part of\n"
    "it now belongs to another file\"), and a file whose first cluster another holds\n"
    "is not saved (\"overwritten\"); where another deleted file claims the same\n"
    "clusters and which was written last cannot be told, both are saved and named\n"
    "(\"may hold another file's bytes\"), as is a deleted NTFS file whose clusters\n"
    "a compressed file written after it may have held before it was compressed.\n"
    "A deleted entry a move left behind is skipped: the file is still on the volume.\n"
    "\n"
    "exit codes:\n"
    "  0    everything asked for was done, and every file saved is whole\n"
    "  1    the scan found nothing (no file, no volume it reads, no partition),\n"
    "       sectors could not be read (also those an image cut short lacks of its\n"
    "       volume), or a file saved is not known to be whole: damaged, saved along\n"
    "       a guessed layout, cut short (also one larger than the save folder takes,\n"
    "       by its file system or by a limit such as ulimit -f: the save goes on),\n"
    "       written whole but not given its name, failed, overwritten, or saved at\n"
    "       the chosen size (File Trace), or what it printed on standard output is\n"
    "       incomplete (its reader closed it, as head does, or its disk is full: the\n"
    "       scan and the save go on without it)\n"
    "  2    a mistake in the command line (an unknown option, file type or volume\n"
    "       number, an option given twice, a save folder that is a file or where no\n"
    "       file can be written), an image that cannot be read or that holds a whole\n"
    "       disk where quick wants a volume, or a save folder on the image being read\n"
    "  129  stopped by the signal HUP (as when its terminal closes), as by Ctrl+C\n"
    "  130  stopped by Ctrl+C; a save that is stopped first says what it wrote and\n"
    "       how many files it did not reach, and keeps the file it was writing as\n"
    "       NAME.partial\n"
    "  143  stopped by the signal TERM, as by Ctrl+C\n";

// The names as lines of at most 80 columns, indented as the options' texts are.
std::string WrappedNames(const std::vector<std::string>& names) {
  const std::string indent(20, ' ');
  // A line no longer than the indent holds no name yet; both tests in the loop rely on that.
  std::string text, line = indent;
  for (size_t i = 0; i < names.size(); ++i) {
    // The comma is made part of the word, so it counts towards the width and never starts a line.
    const std::string word = names[i] + (i + 1 < names.size() ? "," : "");
    // The 1 is the space before the word. With four-letter names, each five characters with its
    // comma, the first brings the line to 25 and each further one adds 6: ten names reach 79, and
    // an eleventh would make 85, so it goes to the next line. The first test keeps a name of more
    // than 60 characters from leaving an empty line before it; such a name stays unbroken and runs
    // past column 80.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) {
      text += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
  }
  // The loop stores a line only when the next word does not fit, so the last one is still to be
  // added here.
  return text + line + "\n";
}

}  // namespace

std::string SynopsisText() { return kSynopsis; }

std::string UsageText([[maybe_unused]] const std::string& signatureFolder) {
  // One side has to be a std::string, since two char arrays cannot be added with +.
  std::string text = std::string(kSynopsis) + kDetails;
#ifdef PELMO_CLI_FILE_TRACE
  // Looked up on each call, so the help names the types of the database in the folder given.
  // main.cpp passes the build's own folder, whatever --signatures says beside --help.
  const std::vector<std::string> types = KnownFileTypes(signatureFolder);
  text += "\nFile Trace's types (--types), from " + signatureFolder + "/Raw.dat:\n";
  // An empty list does not stop the help: one line in the names' place says so, at the same
  // indent, where WrappedNames would give only blanks.
  text += types.empty() ? std::string(20, ' ') + "none: the signature database is missing\n" : WrappedNames(types);
#endif
  return text;
}

}  // namespace cli
