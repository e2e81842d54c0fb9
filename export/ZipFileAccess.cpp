// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZipFileAccess.h"

#include "SafeOutput.h"

#include <algorithm>
#include <cerrno>

namespace {

// Connects minizip's C callbacks to one ZipOutput. Its address travels as the opaque pointer,
// openFile hands it back as the stream, and the later callbacks turn it into the object again
// through this cast. The ZipOutput must therefore outlive the archive handle that uses these
// functions.
ZipOutput& outputOf(voidpf stream)
{
    return *static_cast<ZipOutput*>(stream);
}

voidpf ZCALLBACK openFile(voidpf opaque, const char*, int mode)
{
    // The archive is only ever created, never read back.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return opaque;
}

uLong ZCALLBACK readFile(voidpf, voidpf, void*, uLong)
{
    return 0;
}

uLong ZCALLBACK writeFile(voidpf, voidpf stream, const void* buffer, uLong size)
{
    ZipOutput& output = outputOf(stream);
    if (!output.file.tryWrite(buffer, size))
        return 0;
    // The end only grows: after minizip goes back to fill in an entry's header, the position is
    // lower than the end already reached, and a seek from the end must still use the latter.
    output.end = std::max(output.end, output.file.position());
    return size;
}

long ZCALLBACK tellFile(voidpf, voidpf stream)
{
    return static_cast<long>(outputOf(stream).file.position());
}

long ZCALLBACK seekFile(voidpf, voidpf stream, uLong offset, int origin)
{
    ZipOutput& output = outputOf(stream);
    // An origin that is neither current nor end counts from the start of the file, so the offset
    // is then the absolute position.
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? output.file.position()
                               : origin == ZLIB_FILEFUNC_SEEK_END ? output.end
                                                                  : 0;
    return output.file.trySeek(base + offset) ? 0 : -1;
}

int ZCALLBACK closeFile(voidpf, voidpf)
{
    return 0; // the archive's file is finished by its owner's commit
}

int ZCALLBACK testError(voidpf, voidpf stream)
{
    return outputOf(stream).file.error();
}

} // namespace

zlib_filefunc_def zipFunctionsWritingTo(ZipOutput& output)
{
    zlib_filefunc_def functions{};
    functions.zopen_file = openFile;
    functions.zread_file = readFile;
    functions.zwrite_file = writeFile;
    functions.ztell_file = tellFile;
    functions.zseek_file = seekFile;
    functions.zclose_file = closeFile;
    functions.zerror_file = testError;
    functions.opaque = &output;
    return functions;
}
