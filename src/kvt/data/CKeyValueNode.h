#pragma once

#include "kvt/data/CKeyValuePair.h"
#include "kvt/data/CNode.h"

namespace KVT::Data::Base {

// A node carrying ordered key/value pairs; duplicate keys are kept.
class CKeyValueNode : public CNode
{
public:
    void clear() override;

    void addPair(std::string key, std::string value);
    // The value of the first pair with that key; empty when there is none.
    std::string value(const std::string &key) const;
    const std::vector<CKeyValuePair> &pairs() const;

protected:
    std::vector<CKeyValuePair> m_pairs;
};

} // namespace KVT::Data::Base
