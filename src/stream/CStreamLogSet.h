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

    // The log folder, ending with a separator.
    void setDirectory(const std::string &directory);
    // One log per track of the ","-separated list; earlier logs are closed, not pruned.
    void open(std::string tracks);
    // An entry in the log of every track that the lower-cased text contains.
    void write(const CStatus &status);
    // Closes and deletes the logs, last first.
    void closeAll();
    std::vector<std::string> emptyLogFiles() const;

    // The file-name part of a track: path separators and NUL become "_", so the
    // log always lands directly in the log folder; every other byte stays.
    static std::string fileNamePart(const std::string &track);

private:
    std::vector<std::unique_ptr<CStreamLog>> m_logs;
    std::string m_directory;
    std::string m_scratch;
};
