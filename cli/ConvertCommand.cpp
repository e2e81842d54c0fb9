// tabrel-cli convert IN OUT: IN (a Disk file or a floppy system file) written as the Disk file OUT.
#include "CliSupport.h"
#include "Commands.h"
#include "Utf8Path.h"

#include <filesystem>
#include <stdexcept>

int runConvert(const CommandArgs& args)
{
    if (args.size() != 2 || args[0].empty() || args[1].empty() || args[0].rfind("--", 0) == 0 || args[1].rfind("--", 0) == 0)
        return usageError("tabrel-cli convert IN OUT");
    const std::string& in = args[0];
    const std::string& out = args[1];

    // Converting a file onto itself would replace the input, which a conversion never does.
    std::error_code error;
    if (std::filesystem::equivalent(utf8Path(in), utf8Path(out), error))
        throw std::runtime_error("The output file " + out + " is the input file.");

    const auto disk = openDiskFile(in);
    disk->save(out); // written beside OUT and renamed over it only once complete
    return 0;
}
