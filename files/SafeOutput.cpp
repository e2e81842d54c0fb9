#include "SafeOutput.h"

#include "SafeOutputSystem.h"

#include <cctype>
#include <cstring>
#include <new>

// What every system shares: the temporary file's name, the gathering of small writes and the
// errors. The system calls are in SafeOutputPosix.cpp and SafeOutputWindows.cpp.
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kMaxNameLength = 255; // bytes of a file name on the usual file systems

std::string hex(std::uint64_t value, int digits)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// FNV-1a: names a target whose own name leaves no room in a temporary file's name.
std::uint64_t nameHash(const std::string& name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

const std::string kMark = ".tabrel-";
const std::string kSuffix = ".tmp";
constexpr std::size_t kRandomDigits = 12;

bool isHexRun(const std::string& text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || std::isupper(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Where a path's file name starts: after its last separator ('\\' and ':' too on Windows).
std::size_t nameStart(const std::string& path)
{
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\:");
#else
    const std::size_t slash = path.rfind('/');
#endif
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

namespace safeoutput {

std::string directoryPart(const std::string& path)
{
    return path.substr(0, nameStart(path));
}

std::string namePart(const std::string& path)
{
    return path.substr(nameStart(path));
}

std::string temporaryName(const std::string& targetName, std::uint64_t random)
{
    const std::string tail = hex(random, kRandomDigits) + kSuffix;
    const std::string named = "." + targetName + kMark + tail;
    if (named.size() <= kMaxNameLength)
        return named;
    return kMark + hex(nameHash(targetName), 16) + "-" + tail;
}

} // namespace safeoutput

bool isTemporaryNameFor(const std::string& entry, const std::string& targetName)
{
    const std::size_t tail = kRandomDigits + kSuffix.size();
    if (entry.size() < tail || entry.compare(entry.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0
        || !isHexRun(entry, entry.size() - tail, kRandomDigits))
        return false;
    const std::string head = entry.substr(0, entry.size() - tail);
    return head == "." + targetName + kMark || head == kMark + hex(nameHash(targetName), 16) + "-";
}

void SafeOutputFile::fail(const std::string& reason) const
{
    throw SafeOutputError(failureText_ + " " + shownPath_ + ": " + reason, reason);
}

bool SafeOutputFile::flushBuffer() noexcept
{
    if (buffered_ == 0)
        return true;
    const bool ok = writeThrough(buffer_.get(), buffered_);
    buffered_ = 0;
    return ok;
}

bool SafeOutputFile::tryWrite(const void* data, std::size_t size) noexcept
{
    if (error_ != 0 || fd_ < 0)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size >= kBufferSize) {
        // Large pieces (sample data) go straight to the file.
        if (!flushBuffer() || !writeThrough(bytes, size))
            return false;
    } else {
        if (!buffer_) {
            buffer_.reset(new (std::nothrow) std::uint8_t[kBufferSize]);
            if (!buffer_) {
                error_ = safeoutput::kOutOfMemory;
                return false;
            }
        }
        if (buffered_ + size > kBufferSize && !flushBuffer())
            return false;
        std::memcpy(buffer_.get() + buffered_, bytes, size);
        buffered_ += size;
    }
    position_ += size;
    return true;
}

void SafeOutputFile::write(const void* data, std::size_t size)
{
    if (!tryWrite(data, size))
        failErrno(error_);
}

void SafeOutputFile::seek(std::uint64_t offset)
{
    if (!trySeek(offset))
        failErrno(error_);
}

void writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    SafeOutputFile file(path);
    file.write(bytes);
    file.commit();
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    writeFileAtomically(path, std::span<const std::uint8_t>(bytes));
}
