#include "ZipFileAccess.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>

namespace {

voidpf ZCALLBACK openFile(voidpf, const char* path, int mode)
{
    if (path == nullptr)
        return nullptr;
    const bool read = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
    const bool existing = (mode & ZLIB_FILEFUNC_MODE_EXISTING) != 0;
#ifdef _WIN32
    // The narrow path is UTF-8 (the application sets the path-conversion locale so).
    const wchar_t* fileMode = read ? L"rb" : existing ? L"r+b" : L"wb";
    return _wfopen(boost::filesystem::path(path).c_str(), fileMode);
#else
    const char* fileMode = read ? "rb" : existing ? "r+b" : "wb";
    return std::fopen(path, fileMode);
#endif
}

uLong ZCALLBACK readFile(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

uLong ZCALLBACK writeFile(voidpf, voidpf stream, const void* buffer, uLong size)
{
    return static_cast<uLong>(std::fwrite(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

long ZCALLBACK tellFile(voidpf, voidpf stream)
{
    return std::ftell(static_cast<std::FILE*>(stream));
}

long ZCALLBACK seekFile(voidpf, voidpf stream, uLong offset, int origin)
{
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    return std::fseek(static_cast<std::FILE*>(stream), static_cast<long>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK closeFile(voidpf, voidpf stream)
{
    return std::fclose(static_cast<std::FILE*>(stream));
}

int ZCALLBACK testError(voidpf, voidpf stream)
{
    return std::ferror(static_cast<std::FILE*>(stream));
}

} // namespace

zlib_filefunc_def utf8FileFunctions()
{
    zlib_filefunc_def functions{};
    functions.zopen_file = openFile;
    functions.zread_file = readFile;
    functions.zwrite_file = writeFile;
    functions.ztell_file = tellFile;
    functions.zseek_file = seekFile;
    functions.zclose_file = closeFile;
    functions.zerror_file = testError;
    functions.opaque = nullptr;
    return functions;
}
