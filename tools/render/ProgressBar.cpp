/*
 * Draws progress on one line of standard error, going back to its start with \r and writing over
 * it. `shown` tells the destructor that a line is open and needs its newline.
 */
#include "ProgressBar.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace quorl::render
{
namespace
{
    constexpr int barWidth = 40;
}

ProgressBar::ProgressBar (bool wanted) : enabled (wanted && isatty (STDERR_FILENO) != 0) {}

ProgressBar::~ProgressBar()
{
    if (shown)
        std::fputs ("\n", stderr);
}

void ProgressBar::update (double fraction)
{
    const auto percent = static_cast<int> (std::floor (100.0 * fraction));
    // shownPercent starts at -1, so 0 percent is drawn too.
    if (! enabled || percent == shownPercent)
        return;

    shownPercent = percent;
    // A fraction of 0.579 gives 57 percent: 22 hashes and 18 dots.
    const auto filled = barWidth * percent / 100;
    std::fprintf (stderr, "\rrendering [%s%s] %3d%%", std::string (static_cast<size_t> (filled), '#').c_str(),
                  std::string (static_cast<size_t> (barWidth - filled), '.').c_str(), percent);
    std::fflush (stderr);
    shown = true;
}

void ProgressBar::count (int done, int total)
{
    if (! enabled)
        return;

    std::fprintf (stderr, "\r%d of %d done", done, total);
    std::fflush (stderr);
    shown = true;
}
} // namespace quorl::render
