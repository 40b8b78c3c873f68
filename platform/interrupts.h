// The one file to remove when a signal or a failed allocation cuts a run
// short: the temporary file being written, whose writer never runs again. Its
// name is kept where a signal handler can reach it, the program's only
// process-wide state.
#ifndef VORBEX_PLATFORM_INTERRUPTS_H
#define VORBEX_PLATFORM_INTERRUPTS_H

namespace vorbex {

// Catches every signal that would end the process and can be caught (SIGINT
// and SIGTERM on Windows): the handler removes the marked file, then ends the
// process by the same signal's default action, so the caller sees the usual
// status. A signal ignored at start (as nohup does SIGHUP) is never caught.
// SIGXFSZ is ignored, so that a write past a file-size limit fails with EFBIG
// and is reported instead of killing the process mid-file.
void InstallInterruptCleanup();

// Marks `path`, a file about to be created, as the one to remove should the
// run end now. False, with nothing marked, when the path is too long to keep.
[[nodiscard]] bool MarkForRemoval(const char* path);

// Nothing needs removing any more: the marked file has been renamed.
void ClearRemovalMark();

// Removes the marked file, if any; safe in a signal handler. The name is this
// run's own, so removing it once it no longer exists touches nothing else.
void RemoveMarkedFile();

}  // namespace vorbex

#endif  // VORBEX_PLATFORM_INTERRUPTS_H
