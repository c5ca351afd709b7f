#pragma once

#include "kvt/data/CJsonNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace KVT::Data::Json {

// Reads one compact JSON object into a tree of named nodes; values stay raw.
class CJsonDocument
{
public:
    CJsonDocument() = default;
    ~CJsonDocument();
    CJsonDocument(const CJsonDocument &) = delete;
    CJsonDocument &operator=(const CJsonDocument &) = delete;

    CJsonNode *root();
    // False, with the tree unchanged, unless the text starts with '{' and ends with '}'.
    // Does not clear the tree first.
    bool parse(const std::string &text);

private:
    void parseObject(CJsonNode *node, const std::string &name, std::string_view text);

    // An object being read; fromArray: it opened an array, whose rest is skipped after it.
    struct Frame
    {
        CJsonNode *node;
        bool fromArray;
    };

    CJsonNode m_root;
    std::vector<Frame> m_stack; // kept between texts to save its allocation
};

} // namespace KVT::Data::Json
