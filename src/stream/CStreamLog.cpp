#include "stream/CStreamLog.h"

#include "stream/CStatus.h"
#include "util/CConvert.h"

#include <charconv>

namespace {

void appendNumber(std::string &line, std::uint32_t value)
{
    char digits[10];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}

// A run of backslashes before a quote goes, then each quote gets one backslash.
void appendQuotesEscaped(std::string &line, const std::string &text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"') {
            line += "\\\"";
            ++pos;
        } else if (c == '\\') {
            std::size_t end = text.find_first_not_of('\\', pos);
            if (end == std::string::npos)
                end = text.size();
            if (end == text.size() || text[end] != '"')
                line.append(text, pos, end - pos);
            pos = end;
        } else {
            line += c;
            ++pos;
        }
    }
}

} // namespace

CStreamLog::CStreamLog(const std::string &basePath)
    : m_path(basePath)
{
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
    // Output only, so an old file of that name is truncated; text mode. A file
    // that does not open leaves the stream failed and every write a no-op.
    m_file.open(m_path, std::ios::out);
    writeLine("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    writeLine("<tStream>\n");
    // Read again: init may be a second later than the time in the name.
    m_initTime = static_cast<std::uint32_t>(m_time.now());
    m_entriesWritten = 0;
}

void CStreamLog::writeEntry(const CStatus &status)
{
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

    // Counted also when the file did not open, so such a log is not taken for empty.
    ++m_entriesWritten;
}

void CStreamLog::close()
{
    if (!m_file.is_open())
        return;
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

    m_file.close();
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
    // The reading of CStatusUtil::timeFromCreatedAt: a fresh split at blanks, and 0
    // for a text of fewer than six fields or without a clock of three fields.
    m_tokenizer = CStringTokenizer();
    m_tokenizer.setText(createdAt);
    if (m_tokenizer.count() < 6)
        return 0;
    CStringTokenizer clock;
    clock.setDelimiter(":");
    clock.setText(m_tokenizer.token(3));
    if (clock.count() != 3)
        return 0;
    return static_cast<std::uint32_t>(m_time.makeTime(m_tokenizer.token(2), m_tokenizer.token(1),
                                                      m_tokenizer.token(5), m_tokenizer.token(3)));
}

int CStreamLog::entryCount() const
{
    return m_entriesWritten;
}

std::string CStreamLog::fileName() const
{
    return m_path;
}

void CStreamLog::writeLine(std::string_view line)
{
    // One write and a flush per line: a reader in this process sees every line so far.
    m_file.write(line.data(), static_cast<std::streamsize>(line.size()));
    m_file.flush();
}
