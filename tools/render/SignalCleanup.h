#pragma once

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
} // namespace signal_cleanup
} // namespace quorl::render
