#pragma once

namespace quorl::render
{
/** A one-line progress bar on standard error, drawn only when standard error is a terminal, so logs
    and pipes stay clean. */
class ProgressBar
{
public:
    /** Off when not wanted, such as with --quiet. */
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    ProgressBar (const ProgressBar&) = delete;
    ProgressBar& operator= (const ProgressBar&) = delete;

    void update (double fraction);

    /** For a batch: "12 of 300 done". */
    void count (int done, int total);

private:
    bool enabled = false;
    bool shown = false;
    int shownPercent = -1;
};
} // namespace quorl::render
