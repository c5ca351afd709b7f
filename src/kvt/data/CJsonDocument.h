#pragma once

#include "kvt/data/CJsonNode.h"

#include <deque>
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

    // An object being read. Its pairs wait in m_pending from firstPending on until it
    // closes; fromArray: it opened an array, whose rest is skipped after it.
    struct Frame
    {
        CJsonNode *node;
        std::size_t firstPending;
        bool fromArray;
    };

    void addPendingPairs(const Frame &frame);

    CJsonNode m_root;
    // Scratch of the reader, kept between texts so that it allocates only while warming up.
    std::vector<Frame> m_stack;
    std::vector<CJsonNode::Slice> m_pending;
    std::deque<std::string> m_flattened; // values rebuilt from nested arrays
};

} // namespace KVT::Data::Json
