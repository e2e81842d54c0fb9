// Placeholder until this command lands; replaced by its real implementation.
#include "Commands.h"

#include <iostream>

int runInfo(const CommandArgs&)
{
    std::cerr << "tabrel-cli: this command is not built yet\n";
    return 1;
}
