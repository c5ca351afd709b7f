#pragma once

#include "util/CStringTokenizer.h"
#include "util/CTimeUtil.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

class CStatus;

// One capture-log file: the statuses of one track during one connection.
class CStreamLog
{
public:
    // basePath is the directory followed by the file-name part of the track.
    explicit CStreamLog(const std::string &basePath);
    ~CStreamLog();
    CStreamLog(const CStreamLog &) = delete;
    CStreamLog &operator=(const CStreamLog &) = delete;

    void open();
    void writeEntry(const CStatus &status);
    void close();

    // Every quote ends up after exactly one backslash; changes text, returns a copy.
    std::string escapeQuotes(std::string &text);
    unsigned timeFromCreatedAt(const std::string &createdAt);
    int entryCount() const;
    std::string fileName() const;

    // After the first failure to create or write the file nothing more is
    // written to it. Gives the system's text of that failure (in the locale's
    // encoding) once: true the first time it is asked for after the failure.
    bool takeFailure(std::string &reason);

private:
    // line holds its line end.
    void writeLine(std::string_view line);
    // Keeps the reason of the call that just failed; errno must still be its.
    void fail();

    std::fstream m_file;
    std::string m_path;
    std::uint32_t m_initTime = 0;
    int m_entriesWritten = 0;
    bool m_failed = false;
    bool m_failureReported = false;
    std::string m_failureReason;
    CTimeUtil m_time;
    CStringTokenizer m_tokenizer;
    // Splits the clock of created_at at ":".
    CStringTokenizer m_clock;
    // The line being written; reused so an entry costs no fresh allocation.
    std::string m_line;
    // The hour of the last created_at: its date and hour texts and its start.
    std::string m_hourDay;
    std::string m_hourMonth;
    std::string m_hourYear;
    std::string m_hour;
    int m_hourStart = -1;
    bool m_hourIsLinear = false;
};
