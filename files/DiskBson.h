#pragma once

class BSONDocument;
class Disk;

// Disk::fromBson for a document that is discarded afterwards: the sample data is moved out of
// it into the Disk's multisounds instead of being copied.
void readDiskTakingData(Disk& disk, BSONDocument& document);
