#include "stream/CStatusUtil.h"

#include "stream/CStatus.h"

std::string CStatusUtil::unescapeSlashes(const std::string &text) const
{
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '\\') {
            result += text[pos++];
            continue;
        }
        std::size_t end = text.find_first_not_of('\\', pos);
        if (end == std::string::npos)
            end = text.size();
        // Repeatedly deleting the backslash of the first "\/" removes the whole run.
        if (end == text.size() || text[end] != '/')
            result.append(text, pos, end - pos);
        pos = end;
    }
    return result;
}

int CStatusUtil::timeFromCreatedAt(const std::string &createdAt)
{
    // A fresh tokenizer: an empty text would otherwise leave the last call's tokens.
    m_tokenizer = CStringTokenizer();
    m_tokenizer.setText(createdAt);
    // A text shorter than the stream's six fields, or without a clock of three
    // fields, has no time: 0, so no token beyond those present is read.
    if (m_tokenizer.count() < 6)
        return 0;
    CStringTokenizer clock;
    clock.setDelimiter(":");
    clock.setText(m_tokenizer.token(3));
    if (clock.count() != 3)
        return 0;
    return m_time.makeTime(m_tokenizer.token(2), m_tokenizer.token(1), m_tokenizer.token(5),
                           m_tokenizer.token(3));
}

int statusTime(const CStatus &status)
{
    return CStatusUtil().timeFromCreatedAt(status.createdAt());
}

void lowerAscii(std::string &text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}
