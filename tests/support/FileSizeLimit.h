#pragma once

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

// Lowers the size up to which this process may write any file, as on a full
// file system, with the signal of passing it ignored, so such a write fails
// with EFBIG. It holds for every file of the process: lowered for a moment
// only, and restored with the object whatever the test does.
class FileSizeLimit
{
public:
    FileSizeLimit() : previous(std::signal(SIGXFSZ, SIG_IGN)) { getrlimit(RLIMIT_FSIZE, &saved); }
    // Lowered at once; active tells whether that took.
    explicit FileSizeLimit(qint64 bytes) : FileSizeLimit() { active = lower(bytes); }
    ~FileSizeLimit()
    {
        lift();
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool lower(qint64 bytes)
    {
        rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &saved); }

    bool active = false;

private:
    void (*previous)(int) = SIG_DFL;
    rlimit saved{};
};
