#pragma once

#include "util/CStringTokenizer.h"

#include <memory>
#include <string>
#include <vector>

class CStatus;
class CStreamLog;

// The capture logs of the current connection; its tokens are the lower-cased
// tracks, and log i belongs to token i.
class CStreamLogSet : public CStringTokenizer
{
public:
    CStreamLogSet();
    ~CStreamLogSet();
    CStreamLogSet(const CStreamLogSet &) = delete;
    CStreamLogSet &operator=(const CStreamLogSet &) = delete;

    // A log that could not be created or written; path in the file-name
    // encoding, reason in the locale's.
    struct Failure
    {
        std::string path;
        std::string reason;
    };

    // The log folder in the file-name encoding, ending with a separator.
    void setDirectory(const std::string &directory);
    // One log per track of the ","-separated list; earlier logs are closed, not pruned.
    void open(std::string tracks);
    // An entry in the log of every track that the lower-cased text contains.
    void write(const CStatus &status);
    // The same with the status's text already lowered (lowerAscii), for a
    // caller that compares it with tracks of its own too.
    void write(const CStatus &status, const std::string &loweredText);
    // Closes and deletes the logs, last first.
    void closeAll();
    std::vector<std::string> emptyLogFiles() const;
    // The failures of the logs, open or closed since, not given before; each
    // log's failure is given once.
    std::vector<Failure> takeFailures();

    // The file-name part of a track (Latin-1, one byte per character): path
    // separators and NUL become "_", so the log always lands directly in the
    // log folder; the rest in the file-name encoding, so an ASCII track keeps
    // its bytes.
    static std::string fileNamePart(const std::string &track);

private:
    // The log's failure, when it has one not given before.
    static void keepFailure(CStreamLog &log, std::vector<Failure> &failures);

    std::vector<std::unique_ptr<CStreamLog>> m_logs;
    // Failures of closed logs, not given yet.
    std::vector<Failure> m_closedFailures;
    std::string m_directory;
    std::string m_scratch;
};
