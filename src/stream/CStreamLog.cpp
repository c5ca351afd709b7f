#include "stream/CStreamLog.h"

#include "stream/CStatus.h"
#include "util/CConvert.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

void appendNumber(std::string &line, std::uint32_t value)
{
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}

bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int twoDigits(std::string_view text)
{
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// The blank-separated fields of a created_at text as the tokenizer cuts them
// (doubled blanks give empty fields, a trailing blank none); false when there
// are not six.
bool createdAtFields(std::string_view text, std::string_view (&fields)[6])
{
    std::size_t count = 0;
    std::size_t p = 0;
    while (count < 6) {
        const std::size_t blank = text.find(' ', p);
        if (blank == std::string_view::npos) {
            if (p < text.size())
                fields[count++] = text.substr(p);
            break;
        }
        fields[count++] = text.substr(p, blank - p);
        p = blank + 1;
    }
    return count == 6;
}

// A run of backslashes before a quote goes, then each quote gets one backslash.
void appendQuotesEscaped(std::string &line, const std::string &text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t special = pos;
        while (special < text.size() && text[special] != '"' && text[special] != '\\')
            ++special;
        if (special == text.size()) {
            line.append(text, pos, std::string::npos);
            return;
        }
        line.append(text, pos, special - pos);
        if (text[special] == '"') {
            line += "\\\"";
            pos = special + 1;
            continue;
        }
        std::size_t end = text.find_first_not_of('\\', special);
        if (end == std::string::npos)
            end = text.size();
        if (end == text.size() || text[end] != '"')
            line.append(text, special, end - special);
        pos = end;
    }
}

} // namespace

CStreamLog::CStreamLog(const std::string &basePath)
    : m_path(basePath)
{
    m_clock.setDelimiter(":");
    open();
}

CStreamLog::~CStreamLog()
{
    close();
}

void CStreamLog::open()
{
    if (m_file.is_open())
        return;
    const auto nameTime = static_cast<std::uint32_t>(m_time.now());
    m_path += '-';
    m_path += CConvert().toString(static_cast<unsigned long>(nameTime));
    m_path += ".xml";
    m_failed = false;
    m_failureReported = false;
    m_failureReason.clear();
    // Unbuffered: each line reaches the file in one write, and after a failed
    // write no bytes wait in a buffer for the close to put out.
    m_file.rdbuf()->pubsetbuf(nullptr, 0);
    // Output only, so an old file of that name is truncated; text mode.
    errno = 0;
    m_file.open(m_path, std::ios::out);
    if (!m_file.is_open())
        fail();
    writeLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    writeLine("<tStream>\n");
    // Read again: init may be a second later than the time in the name.
    m_initTime = static_cast<std::uint32_t>(m_time.now());
    m_entriesWritten = 0;
}

void CStreamLog::writeEntry(const CStatus &status)
{
    // Counted also when nothing reaches the file, so such a log is not taken for empty.
    if (m_failed) {
        ++m_entriesWritten;
        return;
    }
    if (m_entriesWritten == 0)
        writeLine("\t<feed>\n");

    const auto localTime = static_cast<std::uint32_t>(m_time.now());
    m_line.assign("\t\t<entry broadcastServerTime=\"");
    appendNumber(m_line, timeFromCreatedAt(status.createdAt()));
    m_line += "\" localTime=\"";
    appendNumber(m_line, localTime);
    m_line += "\" length=\"";
    appendNumber(m_line, static_cast<std::uint32_t>(status.text().size()));
    m_line += "\" author=\"";
    appendQuotesEscaped(m_line, status.name());
    m_line += "\" userid=\"";
    m_line += status.screenName();
    m_line += "\" avatarUrl=\"";
    m_line += status.profileImageUrl();
    m_line += "\" content=\"";
    appendQuotesEscaped(m_line, status.text());
    m_line += "\" />\n";
    writeLine(m_line);
    ++m_entriesWritten;
}

void CStreamLog::close()
{
    if (!m_file.is_open())
        return;
    // A file that failed keeps what it had; no trailer after a cut line.
    if (m_failed) {
        m_file.close();
        m_file.clear();
        return;
    }
    const auto ceaseTime = static_cast<std::uint32_t>(m_time.now());
    writeLine(m_entriesWritten > 0 ? "\t</feed>\n" : "\n");

    m_line.assign("\t<meta init=\"");
    appendNumber(m_line, m_initTime);
    m_line += "\" cease=\"";
    appendNumber(m_line, ceaseTime);
    m_line += "\" compileTime=\"";
    // Unsigned difference: a clock set back wraps around.
    appendNumber(m_line, ceaseTime - m_initTime);
    m_line += "\" entriesCaptured=\"";
    appendNumber(m_line, static_cast<std::uint32_t>(m_entriesWritten));
    m_line += "\" />\n";
    writeLine(m_line);
    writeLine("</tStream>\n");

    errno = 0;
    m_file.close();
    if (m_file.fail() && !m_failed)
        fail();
    m_file.clear();
}

std::string CStreamLog::escapeQuotes(std::string &text)
{
    std::string escaped;
    escaped.reserve(text.size() + 8);
    appendQuotesEscaped(escaped, text);
    text = escaped;
    return escaped;
}

unsigned CStreamLog::timeFromCreatedAt(const std::string &createdAt)
{
    // The reading of CStatusUtil::timeFromCreatedAt: a split at blanks, and 0 for a
    // text of fewer than six fields or without a clock of three fields. An empty
    // text is answered first, as it would leave the tokenizer's last tokens in place.
    if (createdAt.empty())
        return 0;

    // The stream's own form (digits where numbers stand, a clock hh:mm:ss) is
    // read in place; anything else takes the tokenizer's way below.
    std::string_view fields[6];
    if (createdAtFields(createdAt, fields)) {
        const std::string_view clock = fields[3];
        if (m_hourIsLinear && clock.size() == 8 && clock[2] == ':' && clock[5] == ':' && allDigits(clock.substr(0, 2))
            && allDigits(clock.substr(3, 2)) && allDigits(clock.substr(6, 2)) && allDigits(fields[2])
            && allDigits(fields[5]) && fields[2] == m_hourDay && fields[1] == m_hourMonth && fields[5] == m_hourYear
            && clock.substr(0, 2) == m_hour) {
            const int minute = twoDigits(clock.substr(3, 2));
            const int second = twoDigits(clock.substr(6, 2));
            if (minute <= 59 && second <= 59)
                return static_cast<std::uint32_t>(m_hourStart) + static_cast<std::uint32_t>(minute * 60 + second);
        }
    }

    m_tokenizer.setText(createdAt);
    if (m_tokenizer.count() < 6)
        return 0;
    const std::string &day = m_tokenizer.token(2);
    const std::string &month = m_tokenizer.token(1);
    const std::string &year = m_tokenizer.token(5);
    const std::string &clockText = m_tokenizer.token(3);
    if (clockText.empty())
        return 0;
    m_clock.setText(clockText);
    if (m_clock.count() != 3)
        return 0;

    // The calendar conversion reads the zone's rules at every call, which costs more
    // than writing the line; it runs twice per hour of created_at instead, and the
    // minutes and seconds are added when that hour has no zone change inside.
    const CConvert convert;
    const int minute = convert.toInt(m_clock.token(1));
    const int second = convert.toInt(m_clock.token(2));
    if (minute < 0 || minute > 59 || second < 0 || second > 59)
        return static_cast<std::uint32_t>(m_time.makeTime(day, month, year, clockText));
    if (day != m_hourDay || month != m_hourMonth || year != m_hourYear || m_clock.token(0) != m_hour) {
        m_hourDay = day;
        m_hourMonth = month;
        m_hourYear = year;
        m_hour = m_clock.token(0);
        m_hourStart = m_time.makeTime(day, month, year, m_hour + ":00:00");
        const int hourEnd = m_time.makeTime(day, month, year, m_hour + ":59:59");
        m_hourIsLinear = m_hourStart != -1 && hourEnd != -1 && std::int64_t(hourEnd) - m_hourStart == 3599;
    }
    if (!m_hourIsLinear)
        return static_cast<std::uint32_t>(m_time.makeTime(day, month, year, clockText));
    return static_cast<std::uint32_t>(m_hourStart) + static_cast<std::uint32_t>(minute * 60 + second);
}

int CStreamLog::entryCount() const
{
    return m_entriesWritten;
}

std::string CStreamLog::fileName() const
{
    return m_path;
}

bool CStreamLog::takeFailure(std::string &reason)
{
    if (!m_failed || m_failureReported)
        return false;
    m_failureReported = true;
    reason = m_failureReason;
    return true;
}

void CStreamLog::writeLine(std::string_view line)
{
    if (m_failed)
        return;
    // One unbuffered write per line: a reader in this process sees every line so far.
    errno = 0;
    m_file.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (!m_file)
        fail();
}

void CStreamLog::fail()
{
    const int error = errno;
    m_failed = true;
    m_failureReason = error != 0 ? std::strerror(error) : "the file could not be written";
}
