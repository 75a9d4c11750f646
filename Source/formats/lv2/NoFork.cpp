// The framework's child-process and open-document code calls fork(); a plug-in
// must never fork inside its host (a copy of the whole audio process, its locks
// held by threads that do not exist in the copy). The LV2 is linked with
// --wrap=fork, so those calls land here and fail the way an unsupported call does.
#include <cerrno>
#include <sys/types.h>

extern "C" pid_t __wrap_fork()
{
    errno = ENOSYS;
    return -1;
}
