// SPDX-License-Identifier: GPL-3.0-or-later
#include "SerialPortDriver.h"

#include "ShownText.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

// One open serial port: its handle (overlapped, so that the reading thread and a write do not
// wait on each other) and the thread that hands every received byte to the input connection.
class SerialPort {
public:
    // Opens the port, sets its line, clears its queues and starts the reader last, so the thread
    // finds the handle and the stop event ready. A throw on the way means the destructor will not
    // run, so the failing branch itself has to close what is open.
    explicit SerialPort(const std::string& name)
    {
        const std::wstring device = L"\\\\.\\" + std::wstring(name.begin(), name.end());
        // Share mode 0 makes the open exclusive: while the port is held, another open of it fails
        // with access denied, which is reported below as allocated.
        handle_ = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            throw MidiOpenError(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? MidiOpenFailure::badDeviceId
                                : error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? MidiOpenFailure::allocated
                                : error == ERROR_NOT_ENOUGH_MEMORY                                 ? MidiOpenFailure::noMemory
                                                                                                   : MidiOpenFailure::unknown);
        }
        SetupComm(handle_, 65536, 65536);
        DCB mode{};
        // GetCommState needs the structure's size filled in beforehand. Reading the present
        // settings first keeps the driver's values in the fields that are not set below.
        mode.DCBlength = sizeof mode;
        bool set = GetCommState(handle_, &mode) != 0;
        if (set) {
            // MIDI's wire: 31250 baud, 8N1, no flow control. DTR and RTS on: some adapters take
            // their power from them.
            mode.BaudRate = 31250;
            mode.ByteSize = 8;
            mode.Parity = NOPARITY;
            mode.StopBits = ONESTOPBIT;
            mode.fBinary = TRUE;
            mode.fParity = FALSE;
            mode.fOutxCtsFlow = FALSE;
            mode.fOutxDsrFlow = FALSE;
            mode.fDtrControl = DTR_CONTROL_ENABLE;
            mode.fRtsControl = RTS_CONTROL_ENABLE;
            mode.fDsrSensitivity = FALSE;
            mode.fOutX = FALSE;
            mode.fInX = FALSE;
            mode.fNull = FALSE;
            mode.fErrorChar = FALSE;
            mode.fAbortOnError = FALSE;
            set = SetCommState(handle_, &mode) != 0;
        }
        // A read returns at once with what has come; the reader waits for bytes with the port's
        // receive event instead.
        COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
        if (!set || !SetCommTimeouts(handle_, &timeouts) || !SetCommMask(handle_, EV_RXCHAR)) {
            CloseHandle(handle_);
            throw std::runtime_error("The serial port " + shownName(name) + " cannot be set to MIDI's speed (31250 baud, 8 data bits, "
                                     "no parity, 1 stop bit). Is it a serial MIDI adapter?");
        }
        // Bytes that came in before the speed was set are thrown away before the reader can
        // deliver them.
        PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR);
        // A manual-reset event: once set it stays set, so the loop test and the waits in finish
        // both see the same stop.
        stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        reader_ = std::thread([this] { readLoop(); });
    }

    ~SerialPort()
    {
        // The order matters: the reader uses both handles, so it is stopped and joined before
        // either is closed. Setting the event also ends a read or wait in progress, because finish
        // waits on it too.
        SetEvent(stop_);
        reader_.join();
        // The last message's closing bytes may still wait in the driver's buffer: they leave the
        // line before the port is let go.
        FlushFileBuffers(handle_);
        CloseHandle(stop_);
        CloseHandle(handle_);
    }

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The input connection that receives, or null; set by the input connection itself.
    void listen(MidiInputConnection* input)
    {
        // readLoop delivers under this same lock, so listen(nullptr) returns only after a delivery
        // in progress has ended, and the input can then be destroyed. A receiver must therefore
        // not call listen from within a delivery: the mutex is not recursive.
        std::lock_guard lock(listener_);
        input_ = input;
    }

    bool alive() const { return !lost_; }

    // Sends the message in chunks under a single deadline and waits for each chunk to complete.
    // False means a refusal or a timeout, and part of the message may have gone out by then. A
    // size of 0 sends nothing and returns true.
    bool write(const std::uint8_t* data, std::size_t size)
    {
        // As long as the port waits for a message to go out: twice its wire time, at least 7 s.
        const auto limit = std::max<DWORD>(7000, static_cast<DWORD>(static_cast<double>(size) * 0.64));
        std::size_t sent = 0;
        // The structure and its event belong to this call alone, apart from those of the reader,
        // so a pending read and a write can complete independently.
        OVERLAPPED io{};
        io.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
        bool ok = true;
        while (ok && sent < size) {
            ResetEvent(io.hEvent);
            DWORD done = 0;
            // At most as much at a time as the transmit queue asked for in SetupComm.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - sent, 65536));
            if (!WriteFile(handle_, data + sent, chunk, &done, &io)) {
                if (GetLastError() != ERROR_IO_PENDING) {
                    ok = false;
                    break;
                }
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                // Past the deadline the remainder is negative, and cast to DWORD it would become a
                // wait of weeks, or an endless one for -1. Clamped to 0 it merely looks whether
                // the write is done.
                if (WaitForSingleObject(io.hEvent, static_cast<DWORD>(std::max<long long>(0, left.count()))) != WAIT_OBJECT_0) {
                    CancelIoEx(handle_, &io);
                    // Waits for the cancelled write to end: until then the system may still use
                    // io, which lives on this stack, and the caller's data.
                    GetOverlappedResult(handle_, &io, &done, TRUE);
                    ok = false;
                    break;
                }
                if (!GetOverlappedResult(handle_, &io, &done, FALSE)) {
                    ok = false;
                    break;
                }
            }
            sent += done;
        }
        CloseHandle(io.hEvent);
        return ok;
    }

private:
    // One overlapped call (ReadFile or WaitCommEvent) to its end, or until `stop`: false when
    // stopped or failed.
    bool finish(BOOL started, OVERLAPPED& io, DWORD& count, DWORD waitMs)
    {
        // started is the result of the ReadFile or WaitCommEvent just issued. It is evaluated as
        // an argument, so GetLastError below still refers to that call. A call that completed at
        // once only needs its count fetched.
        if (started)
            return GetOverlappedResult(handle_, &io, &count, FALSE) != 0;
        if (GetLastError() != ERROR_IO_PENDING) {
            lost_ = true; // unplugged
            return false;
        }
        const HANDLE waits[2] = {io.hEvent, stop_};
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, waitMs);
        // The I/O event comes first in the array, so a call that completes together with a stop
        // still counts as completed.
        if (woke != WAIT_OBJECT_0) {
            CancelIoEx(handle_, &io);
            // The caller's buffer and OVERLAPPED must stay in place until the cancelled call has
            // really ended, hence the blocking wait.
            GetOverlappedResult(handle_, &io, &count, TRUE);
            count = 0;
            // Running out of time is a normal end with a count of 0; a stop or a failed wait gives
            // false.
            return woke == WAIT_TIMEOUT;
        }
        return GetOverlappedResult(handle_, &io, &count, FALSE) != 0;
    }

    // Runs on the reader thread: it reads until the queue is empty, then sleeps until a byte
    // arrives, 50 ms pass or the port is closed.
    void readLoop()
    {
        std::uint8_t buffer[4096];
        OVERLAPPED io{};
        io.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        while (!lost_ && WaitForSingleObject(stop_, 0) != WAIT_OBJECT_0) {
            // Everything that has come, then a wait for more. The wait also ends every 50 ms, so
            // that bytes arriving between the last read and the wait are never left lying.
            DWORD got = 0;
            ResetEvent(io.hEvent);
            // With the port's timeouts a read completes at once, with a count of 0 when nothing
            // has come, so the endless limit does not hold the loop up.
            if (!finish(ReadFile(handle_, buffer, sizeof buffer, &got, &io), io, got, INFINITE))
                break;
            if (got > 0) {
                std::lock_guard lock(listener_);
                // Bytes that arrive while no input listens are read and dropped, so they do not
                // pile up for a later input.
                if (input_ != nullptr)
                    input_->receiver().deliver(buffer, got);
                // More may be queued than the buffer holds, so it reads again before it waits.
                // With 5000 bytes queued, a first read can take 4096 and the next the other 904.
                continue;
            }
            DWORD events = 0, unused = 0;
            ResetEvent(io.hEvent);
            // Which event came is not looked at, since whatever ends the wait leads to another
            // read. A timeout returns true and goes round the loop as well.
            if (!finish(WaitCommEvent(handle_, &events, &io), io, unused, 50) && WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0)
                break;
        }
        if (lost_)
            WaitForSingleObject(stop_, INFINITE);
        CloseHandle(io.hEvent);
    }

    // Owned by this object. The reader and write use it at the same time, each with its own
    // OVERLAPPED.
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HANDLE stop_ = nullptr;
    std::mutex listener_;
    // Not owned, guarded by listener_. SerialInput sets it when it is built and clears it when it
    // is destroyed.
    MidiInputConnection* input_ = nullptr;
    // Set by the reader thread and read through alive() from others, hence atomic.
    std::atomic<bool> lost_{false};
    std::thread reader_;
};

namespace {

class SerialInput : public MidiInputConnection {
public:
    explicit SerialInput(std::shared_ptr<SerialPort> port) : port_(std::move(port)) { port_->listen(this); }
    // Stops deliveries to this object before it goes; only then is port_ released, which closes
    // the port if no output shares it.
    ~SerialInput() override { port_->listen(nullptr); }
    bool alive() const override { return port_->alive(); }

private:
    std::shared_ptr<SerialPort> port_;
};

class SerialOutput : public MidiOutputConnection {
public:
    explicit SerialOutput(std::shared_ptr<SerialPort> port) : port_(std::move(port)) {}
    // Writes the whole message before returning.
    bool send(const std::uint8_t* data, std::size_t size) override { return port_->write(data, size); }
    bool waitSent(Clock::time_point) override { return true; }

private:
    std::shared_ptr<SerialPort> port_;
};

} // namespace

SerialPortDriver::SerialPortDriver(PortFinder findPorts) : findPorts_(std::move(findPorts)) {}
SerialPortDriver::~SerialPortDriver() = default;

// Brings the accepted spellings to one form, which also serves as the key in open_: "com12" and
// "\\.\Com12" both give "COM12".
std::string SerialPortDriver::portName(const std::string& name)
{
    std::string text = name;
    if (text.rfind("\\\\.\\", 0) == 0)
        text = text.substr(4);
    // "COM1" has 4 characters and "COM256" has 6. The check also makes upper[3] below a valid
    // access.
    if (text.size() < 4 || text.size() > 6)
        return {};
    std::string upper;
    for (const char c : text)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A leading zero is refused, so a port has a single name: "COM03" is not taken for COM3.
    if (upper.rfind("COM", 0) != 0 || upper[3] == '0'
        || !std::all_of(upper.begin() + 3, upper.end(), [](unsigned char c) { return std::isdigit(c); }))
        return {};
    // One to three digits are left, so stoi can neither throw nor overflow. "COM300" gets this far
    // and fails the range.
    const int number = std::stoi(upper.substr(3));
    return number >= 1 && number <= 256 ? upper : std::string();
}

std::shared_ptr<SerialPort> SerialPortDriver::port(const std::string& name)
{
    // Held while the port is opened, so that two callers asking for one port get the same object
    // instead of the second failing on the exclusive open.
    std::lock_guard lock(mutex_);
    // The map holds weak pointers: the connections own the port, and it closes with the last of
    // them. An expired entry, or the empty one left when opening throws, leads to a new open.
    if (auto open = open_[name].lock())
        return open;
    auto port = std::make_shared<SerialPort>(name);
    open_[name] = port;
    return port;
}

std::vector<std::string> SerialPortDriver::installedComPorts()
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        // The size goes in as the buffer's room and comes back as the length used, so it is set
        // anew for each entry. It counts characters, whereas dataSize counts bytes.
        DWORD valueNameSize = 256;
        wchar_t data[64] = {};
        // One character less than the zeroed buffer holds, so the text ends in a zero even if the
        // registry's string was stored without one.
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, valueName, &valueNameSize, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        std::string name;
        // The port's name is the entry's data, not its value name. A character outside ASCII
        // becomes '?', which portName then refuses.
        for (const wchar_t* c = data; *c != L'\0'; ++c)
            name += *c < 0x80 ? static_cast<char>(*c) : '?';
        names.push_back(name);
    }
    RegCloseKey(key);
    return names;
}

std::vector<std::string> SerialPortDriver::ports() const
{
    std::vector<std::pair<int, std::string>> found;
    // An empty finder counts as no ports; calling it would throw std::bad_function_call.
    for (const auto& name : findPorts_ ? findPorts_() : std::vector<std::string>{}) {
        const std::string port = portName(name);
        if (!port.empty())
            found.emplace_back(std::stoi(port.substr(3)), port);
    }
    // Sorts by number, so COM10 follows COM9; as text it would come before COM2. Sorting also puts
    // equal ports side by side, as std::unique needs.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<std::string> names;
    for (auto& [number, port] : found)
        names.push_back(std::move(port));
    return names;
}

std::unique_ptr<MidiInputConnection> SerialPortDriver::openInput(std::size_t index)
{
    // The list is read afresh here, in the order that inputNames gives; an index past its end is a
    // bad device.
    const auto names = ports();
    if (index >= names.size())
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    return std::make_unique<SerialInput>(port(names[index]));
}

std::unique_ptr<MidiOutputConnection> SerialPortDriver::openOutput(std::size_t index)
{
    const auto names = ports();
    if (index >= names.size())
        throw MidiOpenError(MidiOpenFailure::badDeviceId);
    return std::make_unique<SerialOutput>(port(names[index]));
}

std::unique_ptr<MidiInputConnection> SerialPortDriver::openUnlistedInput(const std::string& name)
{
    const std::string port = portName(name);
    // Null says that the name is not a COM port at all; a COM port that fails to open throws
    // instead. The local variable hides the method, hence this->.
    return port.empty() ? nullptr : std::make_unique<SerialInput>(this->port(port));
}

std::unique_ptr<MidiOutputConnection> SerialPortDriver::openUnlistedOutput(const std::string& name)
{
    const std::string port = portName(name);
    return port.empty() ? nullptr : std::make_unique<SerialOutput>(this->port(port));
}
