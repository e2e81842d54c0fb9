// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Disk.h"
#include "ExportArchive.h"
#include "FileIdentity.h"
#include "LoadReport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <cstdint>

class DiskFileLock;
struct DiskOperation;
class DiskSampleFile;

// The first line of every failed load; the specific reason follows on a second line.
inline constexpr const char* kLoadFailedMessage =
    "Unable to load the file. It may be corrupted or it may not be a Tabrel file.";

enum class ExportFormat { wave, soundFont, sfz };

// The document as both faces use it: the current Disk, the file it came from or was last saved
// to, whether it changed since, and what that file was when it was loaded. Every file rule lives
// here: what Open accepts and reports, that a floppy set is only ever read, that a Disk file
// changed by someone else since it was loaded is not silently replaced, how a received System is
// named, and what an export of a row writes. The app's commands and tabrel-cli both call it;
// neither decides any of this itself.
class DiskSession {
public:
    DiskSession();
    ~DiskSession();
    DiskSession(const DiskSession&) = delete;
    DiskSession& operator=(const DiskSession&) = delete;

    bool isOpen() const { return disk_ != nullptr; }
    // The current Disk (isOpen() must hold); edits go straight to it and set its modified flag.
    Disk& disk() { return *disk_; }
    const Disk& disk() const { return *disk_; }
    // The file the Disk was opened from or last saved to; empty after New.
    const std::string& path() const { return path_; }
    bool modified() const { return disk_ != nullptr && disk_->modified; }
    // What the last Open could not carry over (empty after New and after a clean Open).
    const LoadReport& loadReport() const { return report_; }

    // An empty Disk named "New Disk", without a file.
    void newDisk();
    // Loads the Disk file or DSS-1 floppy set at path. The current Disk is replaced only by one
    // that loaded completely; on failure it stays as it was and std::runtime_error says
    // kLoadFailedMessage, a newline and the specific reason. A Disk file's structure is read and
    // checked whole, and its sample data left in the file, held open, until something needs it
    // (a System window's waveform, an export, a send, a save): a 1 GiB Disk opens at once. The
    // report then names bytes MIDI cannot carry in programs and parameter blocks only; a send
    // refuses such sample data with its own message. Not on Windows (kSamplesLeftInFile).
    const LoadReport& open(const std::string& path);
    // Whether open leaves the sample data in the file. Windows replaces no file that is held
    // open: a Disk open in the app for hours would keep every other program, another tabrel-cli
    // receiving into it too, from saving over it. There the samples are read at once, and the
    // file closed, as before.
#ifdef _WIN32
    static constexpr bool kSamplesLeftInFile = false;
#else
    static constexpr bool kSamplesLeftInFile = true;
#endif
    // For commands that load, change and save one Disk file (tabrel-cli receive): takes the
    // advisory lock on path and holds it until this session ends, opens the Disk there (a new
    // empty Disk when no file exists yet), refuses a floppy system file, which is only read, and
    // checks that the file can be written before anything else starts. The refusal of a floppy
    // file ends "Convert it to a Disk file first and " + nextStep, which says what the command
    // would do there ("receive into that."). onWait is called once, before waiting, when another
    // process holds the lock.
    const LoadReport& openForChange(const std::string& path, const std::string& nextStep,
                                    const std::function<void()>& onWait = {});

    // Save goes to a Disk file of its own instead when the Disk came from a floppy set: the app
    // then asks for a name (Save As), and the floppy's files stay as they were.
    bool saveNeedsNewName() const;
    // The Disk file was replaced or rewritten by someone else since it was loaded or saved here.
    bool changedOnDisk() const;

    enum class IfChanged { refuse, replace };
    // Writes the Disk to path() (safely: the old file stays whole until the new one is). Refuses,
    // with the user's text, a target that is a floppy file (saveNeedsNewName), a file that
    // another tabrel-cli holds locked, and, unless told to replace it, a file changed on disk.
    void save(IfChanged ifChanged = IfChanged::refuse);
    // The same to another file, which becomes path() once written. Never over a floppy system file
    // (told by content) or one of the files the current Disk was loaded from when that was a
    // floppy set.
    void saveAs(const std::string& target);
    // tabrel-cli convert: like saveAs, but never over any file the load read, Disk files included.
    void saveCopyAs(const std::string& target);

    // Names a received System ("New System N" by the first free number, unless a name is given)
    // and adds it at the end. Returns the new row.
    unsigned addReceived(SystemImage image, const std::optional<std::string>& name = std::nullopt);

    // The System of that row as a ZIP archive at zipPath (the floppy rule applies). Returns the
    // number of entries (0: nothing to pack and no archive written) and what could not be tidied
    // away once the archive was in place.
    ExportResult exportRow(unsigned row, ExportFormat format, const std::string& zipPath, const ExportProgress& progress = {});

    // One file that a command writes beside the Disk (Export Sound's WAV, tabrel-cli render):
    // never one of the files the Disk was read from nor a floppy file, and replaced only once the
    // new one is complete.
    void writeFile(const std::string& target, const std::vector<std::uint8_t>& bytes) const;

    // Applies the operation to the current Disk (isOpen() must hold), for the commands that change
    // it and then save (saveIfModified). A change that throws leaves the Disk as it was, and the
    // exception passes on.
    void apply(const DiskOperation& operation);

    // For the commands that change the Disk: saves it when the change changed something.
    void saveIfModified();

    // Reads every sample data still pending on the files this session opened, in the Disk and in
    // every copy of its multisounds (the undo history's, a System window's), and closes those
    // files. Every save does this first, so that the file can be written over (also on Windows,
    // which replaces no file held open). Throws std::runtime_error when a file changed meanwhile
    // ("The file changed since it was read. Open it again."), and nothing is then lost: what
    // could not be read stays pending.
    void readPendingSamples();

    // Throws std::runtime_error with the user's text when writing target would destroy a file
    // that Tabrel only reads: a DSS-1 floppy system file, or (when `alsoLoadedFiles`) any file the
    // current Disk was read from, or one of the floppy set's own files when it came from one.
    void checkTarget(const std::string& target, bool alsoLoadedFiles = false) const;

private:
    void writeTo(const std::string& target, IfChanged ifChanged);

    std::unique_ptr<Disk> disk_;
    std::string path_;
    LoadReport report_;
    // What the file at path_ was when it was loaded or last saved; nullopt when none existed.
    std::optional<FileIdentity> identity_;
    std::unique_ptr<DiskFileLock> lock_;
    // The Disk files opened here whose samples may still be pending (they close by themselves
    // once nothing is).
    std::vector<std::weak_ptr<DiskSampleFile>> sampleFiles_;
};

// The path a file chooser's answer stands for: the name as typed when it ends in the extension
// (".dssdsk" and ".zip" exactly; Export Sound's ".wav" in any letter case), else with the
// extension added, which the chooser did not ask about: `appended` says that an existing file
// there must be asked about.
struct OutputPath {
    std::string path;
    bool appended = false;
};
enum class ExtensionCase { exact, any };
OutputPath withExtension(const std::string& chosen, const std::string& extension,
                         ExtensionCase letterCase = ExtensionCase::exact);

// Checks that a file at path can be written (its folder exists and takes new files, and an existing
// file there is a regular file), before long work whose result would otherwise be lost. Throws
// std::runtime_error naming the path and the reason.
void checkWritable(const std::string& path);
