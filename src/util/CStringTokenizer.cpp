#include "util/CStringTokenizer.h"

CStringTokenizer::CStringTokenizer()
    : delimiter(" ")
{
}

void CStringTokenizer::setText(const std::string &newText)
{
    text = newText;
    split();
}

void CStringTokenizer::setDelimiter(const std::string &newDelimiter)
{
    delimiter = newDelimiter;
    split();
}

int CStringTokenizer::count() const
{
    return static_cast<int>(tokens.size());
}

const std::string &CStringTokenizer::token(int index) const
{
    static const std::string empty;
    if (index < 0 || index >= count())
        return empty;
    return tokens[static_cast<std::size_t>(index)];
}

void CStringTokenizer::split()
{
    // Nothing to cut with or nothing to cut: the last tokens stay.
    if (text.empty() || delimiter.empty())
        return;

    tokens.clear();
    std::size_t p = 0;
    for (;;) {
        const std::size_t found = text.find(delimiter, p);
        if (found == std::string::npos)
            break;
        tokens.push_back(text.substr(p, found - p));
        p = found + delimiter.size();
        // The piece behind the last delimiter counts only when it holds something.
        if (text.find(delimiter, p) == std::string::npos) {
            if (p < text.size())
                tokens.push_back(text.substr(p));
            break;
        }
    }
    if (tokens.empty())
        tokens.push_back(text);
}
