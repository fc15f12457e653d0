#pragma once

#include <csignal>
#include <sys/types.h>

namespace quorl::render
{
/** What an interrupted run leaves tidy: on SIGINT, SIGTERM, SIGHUP or SIGPIPE the temporary files
    still registered are removed, child renders are stopped and waited for, and the tool dies of the
    same signal, as shells expect. A signal ignored when the tool starts (nohup) stays ignored.
    Everything here is safe to call from any thread; the handler itself only uses async-signal-safe
    calls. */
namespace signal_cleanup
{
    void install();

    /** Returns a slot to release once the file is renamed or removed; -1 when every slot is taken. */
    int trackFile (const char* path);
    int trackChild (pid_t child);
    void release (int slot);

    /** Holds the handled signals back on this thread while it lives, so that a file can be made and
        tracked with no moment between the two in which a signal would leave it behind. */
    class SignalsHeld
    {
    public:
        SignalsHeld();
        ~SignalsHeld();
        SignalsHeld (const SignalsHeld&) = delete;
        SignalsHeld& operator= (const SignalsHeld&) = delete;

    private:
        sigset_t previous;
    };
} // namespace signal_cleanup
} // namespace quorl::render
