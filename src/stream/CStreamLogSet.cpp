/*
 * Keeps one capture log per track of a comma-separated list. The inherited tokenizer holds the
 * lowered tracks, and log i belongs to token i, so a status is written to each log whose track
 * occurs in its lowered text. Failures are gathered in two places: from logs as they are closed
 * into m_closedFailures, and from the open logs when takeFailures is called. open replaces the
 * previous logs through closeAll, which also runs in the destructor.
 */
#include "stream/CStreamLogSet.h"

#include "stream/CStatus.h"
#include "stream/CStatusUtil.h"
#include "stream/CStreamLog.h"

#include <QFile>
#include <QString>

#include <algorithm>

void CStreamLogSet::keepFailure(CStreamLog &log, std::vector<Failure> &failures)
{
    std::string reason;
    // A failure is recorded only when the log reports one through takeFailure, with the log's file
    // name as its path.
    if (log.takeFailure(reason))
        failures.push_back({log.fileName(), reason});
}

CStreamLogSet::CStreamLogSet()
{
    setDelimiter(",");
}

CStreamLogSet::~CStreamLogSet()
{
    closeAll();
}

void CStreamLogSet::setDirectory(const std::string &directory)
{
    m_directory = directory;
}

void CStreamLogSet::open(std::string tracks)
{
    // Lowered so that matching against the lowered status text ignores ASCII case.
    lowerAscii(tracks);
    // The tokenizer keeps its old tokens for an empty text; an empty list has none.
    tokens.clear();
    setText(tracks);
    // Runs after setText: the old logs are closed and their failures kept before any new log is
    // created.
    closeAll();
    for (const std::string &track : tokens) {
        m_scratch = m_directory;
        // For example, directory "logs/" and track "a/b" give "logs/a_b".
        m_scratch += fileNamePart(track);
        m_logs.push_back(std::make_unique<CStreamLog>(m_scratch));
    }
}

void CStreamLogSet::write(const CStatus &status)
{
    m_scratch = status.text();
    lowerAscii(m_scratch);
    write(status, m_scratch);
}

void CStreamLogSet::write(const CStatus &status, const std::string &loweredText)
{
    // The smaller count bounds the loop, so a token without a log is never used as an index.
    const std::size_t n = std::min(tokens.size(), m_logs.size());
    for (std::size_t i = 0; i < n; ++i) {
        // This is a substring match: the track "cat" also picks up the text "concatenate".
        if (loweredText.find(tokens[i]) != std::string::npos)
            m_logs[i]->writeEntry(status);
    }
}

void CStreamLogSet::closeAll()
{
    while (!m_logs.empty()) {
        m_logs.back()->close();
        // The failure is kept before pop_back destroys the log.
        keepFailure(*m_logs.back(), m_closedFailures);
        m_logs.pop_back();
    }
}

std::vector<std::string> CStreamLogSet::emptyLogFiles() const
{
    std::vector<std::string> files;
    for (const auto &log : m_logs) {
        if (log->entryCount() == 0)
            files.push_back(log->fileName());
    }
    return files;
}

std::vector<CStreamLogSet::Failure> CStreamLogSet::takeFailures()
{
    std::vector<Failure> failures;
    // The swap leaves m_closedFailures empty, so those failures are not given again.
    failures.swap(m_closedFailures);
    for (const auto &log : m_logs)
        keepFailure(*log, failures);
    return failures;
}

std::string CStreamLogSet::fileNamePart(const std::string &track)
{
    std::string part = track;
    bool ascii = true;
    for (char &c : part) {
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
        // Checked after replacement, so a track that is plain ASCII is returned unchanged.
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii)
        return part;
    // Each byte is read as one Latin-1 character and then turned into the file-name encoding.
    return QFile::encodeName(QString::fromLatin1(part.data(), static_cast<qsizetype>(part.size()))).toStdString();
}
