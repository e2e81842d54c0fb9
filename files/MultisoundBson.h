#pragma once

#include "BSONDocument.h"

// The Multisound document checks shared by the two ways a Disk file's multisound is read.
// Throws std::runtime_error with the reason when the document is damaged: "Params" missing,
// shorter than 17 bytes or than its sound count needs, or "PCMData" missing.
void checkMultisoundDocument(const BSONDocument& document);

class Multisound;
// Reads a multisound from a document that is no longer needed, taking its byte vectors over
// instead of copying them (a load moves megabytes of sample data this way).
Multisound takeMultisound(BSONDocument& document);
