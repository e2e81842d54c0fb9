#include "ProgressBar.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> interrupted{false};
using Handler = void (*)(int);
Handler previousInt = SIG_DFL;
Handler previousTerm = SIG_DFL;

void onInterrupt(int)
{
    interrupted = true;
}

struct BarState {
    int shownPercent = -1;
    std::string shownText;
};

} // namespace

ProgressCallback terminalProgress(const std::atomic<bool>& cancel)
{
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    auto state = std::make_shared<BarState>();
    return [&cancel, terminal, state](std::string message, std::uint32_t current, std::uint32_t total, bool done) {
        if (terminal) {
            const std::string text = done ? "Done" : message;
            const double fraction = total > 0 ? static_cast<double>(current) / static_cast<double>(total) : 0.0;
            const int percent = static_cast<int>(fraction * 100.0 + 0.5);
            if (percent != state->shownPercent || text != state->shownText) {
                constexpr int width = 30;
                const int filled = std::min(width, std::max(0, static_cast<int>(fraction * width)));
                std::string bar(static_cast<std::size_t>(filled), '#');
                bar.append(static_cast<std::size_t>(width - filled), '.');
                std::fprintf(stderr, "\r[%s] %3d%% %s\x1b[K", bar.c_str(), percent, text.c_str());
                if (done)
                    std::fputc('\n', stderr);
                std::fflush(stderr);
                state->shownPercent = percent;
                state->shownText = text;
            }
        }
        return !cancel.load();
    };
}

CancelOnInterrupt::CancelOnInterrupt()
{
    interrupted = false;
    previousInt = std::signal(SIGINT, onInterrupt);
    previousTerm = std::signal(SIGTERM, onInterrupt);
}

CancelOnInterrupt::~CancelOnInterrupt()
{
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    if (::isatty(STDERR_FILENO) && interrupted)
        std::fputc('\n', stderr);
}

const std::atomic<bool>& CancelOnInterrupt::flag() const
{
    return interrupted;
}
