#pragma once

#include "kvt/data/CKeyValueNode.h"

#include <string_view>

namespace KVT::Data::Json {

class CJsonDocument;

class CJsonNode : public KVT::Data::Base::CKeyValueNode
{
private:
    friend class CJsonDocument;

    struct Slice
    {
        std::string_view key;
        std::string_view value;
    };

    // The reader hands over all pairs of an object at once, so the list is sized once.
    template<typename Iterator>
    void addSlicedPairs(Iterator first, Iterator last)
    {
        m_pairs.reserve(m_pairs.size() + static_cast<std::size_t>(last - first));
        for (; first != last; ++first) {
            KVT::Data::Base::CKeyValuePair &pair = m_pairs.emplace_back();
            pair.key() = std::string(first->key);
            pair.value() = std::string(first->value);
        }
    }
};

} // namespace KVT::Data::Json
