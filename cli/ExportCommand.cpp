#include "ExportCommand.h"

#include "ExportLog.h"
#include "ProgressBar.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace {

// A one-line progress bar on stderr, drawn only when stderr is a terminal and erased at the end
// (also when the export fails, before the error text is printed). Ctrl+C stops the export at its
// next step, so that it removes its temporary files and leaves the target as it was.
class StderrProgressBar {
public:
    explicit StderrProgressBar(const std::atomic<bool>& cancelFlag) : active(isatty(STDERR_FILENO) != 0), cancel(cancelFlag) {}
    ~StderrProgressBar()
    {
        if (drawn)
            std::cerr << "\r\033[K" << std::flush;
    }
    ExportProgress callback()
    {
        return [this](const std::string& text, int done, int total) {
            if (cancel.load() && done < total) // once the archive is in place, it is done
                throw std::runtime_error("The export was cancelled.");
            if (!active)
                return;
            const int width = 30;
            const int filled = total > 0 ? done * width / total : width;
            std::cerr << "\r\033[K[" << std::string(static_cast<std::size_t>(filled), '#')
                      << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << text << std::flush;
            drawn = true;
        };
    }

private:
    bool active;
    const std::atomic<bool>& cancel;
    bool drawn = false;
};

} // namespace

int runExportCommand(const CommandArgs& args, const std::string& usageLine, ExportOperation exportArchive,
                     const std::string& whenEmpty)
{
    if (args.size() != 3)
        return usageError(usageLine);
    // The packer's diagnostics would reach the console; failures come back as exceptions instead.
    setDiagnosticLogEnabled(false);
    const auto disk = openDiskFile(args[0]);
    const SystemImage image = disk->systemImageAt(resolveSystemIndex(*disk, args[1]));
    const CancelOnInterrupt interrupt;
    ExportResult result;
    {
        StderrProgressBar bar(interrupt.flag());
        result = exportArchive(image, args[2], bar.callback());
    }
    if (result.entries == 0 && !whenEmpty.empty()) {
        std::string text = whenEmpty;
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, image.name);
        result.warnings.insert(result.warnings.begin(), text);
    }
    for (const auto& warning : result.warnings)
        std::cerr << "warning: " << warning << "\n";
    return 0;
}
