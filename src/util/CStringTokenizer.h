#pragma once

#include <string>
#include <vector>

// Cuts a byte string at a one-character delimiter into indexed tokens.
class CStringTokenizer
{
public:
    CStringTokenizer();

    void setText(const std::string &text);
    void setDelimiter(const std::string &delimiter);

    int count() const;
    // An index outside 0..count()-1 gives an empty token, never a read past the list.
    const std::string &token(int index) const;

protected:
    void split();

    std::vector<std::string> tokens;
    std::string text;
    std::string delimiter;
};
