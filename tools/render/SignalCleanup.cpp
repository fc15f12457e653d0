#include "SignalCleanup.h"

#include <atomic>
#include <initializer_list>
#include <csignal>
#include <cstring>
#include <limits.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl::render::signal_cleanup
{
namespace
{
    // Fixed storage: the handler may not allocate. A batch runs one child per core and a render
    // has at most four outputs.
    constexpr int numSlots = 256;

    enum SlotState : int
    {
        freeSlot,
        claimedSlot, // being filled in; the handler skips it
        fileSlot,
        childSlot
    };

    struct Slot
    {
        std::atomic<int> state { freeSlot };
        char path[PATH_MAX] {};
        pid_t child = 0;
    };

    Slot slots[numSlots];

    int claim()
    {
        for (int i = 0; i < numSlots; ++i)
        {
            auto expected = static_cast<int> (freeSlot);
            if (slots[i].state.compare_exchange_strong (expected, claimedSlot))
                return i;
        }

        return -1;
    }

    void onSignal (int signalNumber)
    {
        for (auto& slot : slots)
            if (slot.state.load() == childSlot)
                kill (slot.child, SIGTERM);

        for (auto& slot : slots)
        {
            const auto state = slot.state.load();
            if (state == fileSlot)
                unlink (slot.path);
            else if (state == childSlot)
                waitpid (slot.child, nullptr, 0);
        }

        // Die of the signal itself, so a shell loop around the tool stops on Ctrl-C as it should.
        signal (signalNumber, SIG_DFL);
        sigset_t only;
        sigemptyset (&only);
        sigaddset (&only, signalNumber);
        sigprocmask (SIG_UNBLOCK, &only, nullptr);
        raise (signalNumber);
        _exit (128 + signalNumber); // not reached: the default action of each of these ends the process
    }
} // namespace

SignalsHeld::SignalsHeld()
{
    sigset_t handled;
    sigemptyset (&handled);
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
        sigaddset (&handled, signalNumber);
    pthread_sigmask (SIG_BLOCK, &handled, &previous);
}

SignalsHeld::~SignalsHeld()
{
    pthread_sigmask (SIG_SETMASK, &previous, nullptr);
}

void install()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP, SIGPIPE })
    {
        // An ignored signal stays ignored: under nohup, a closed terminal must not end the render.
        struct sigaction current {};
        if (sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction (signalNumber, &action, nullptr);
    }

    // A file-size limit makes write() fail with EFBIG, reported like a full disk, instead of killing us.
    signal (SIGXFSZ, SIG_IGN);
}

int trackFile (const char* path)
{
    const auto slot = claim();
    if (slot < 0)
        return slot;

    if (std::strlen (path) >= PATH_MAX)
    {
        slots[slot].state = freeSlot;
        return -1;
    }

    std::strcpy (slots[slot].path, path);
    slots[slot].state = fileSlot;
    return slot;
}

int trackChild (pid_t child)
{
    const auto slot = claim();
    if (slot >= 0)
    {
        slots[slot].child = child;
        slots[slot].state = childSlot;
    }
    return slot;
}

void release (int slot)
{
    if (slot >= 0)
        slots[slot].state = freeSlot;
}
} // namespace quorl::render::signal_cleanup
