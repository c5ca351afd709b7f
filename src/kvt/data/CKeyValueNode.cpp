/*
 * Stores a node's key/value pairs in the order they were added. A lookup scans them in order and
 * returns the first match. clear also resets the base node's parent and name and deletes its
 * children.
 */
#include "kvt/data/CKeyValueNode.h"

namespace KVT::Data::Base {

void CKeyValueNode::clear()
{
    m_parent = nullptr;
    m_name.clear();
    m_pairs.clear();
    deleteChildren();
}

void CKeyValueNode::addPair(std::string key, std::string value)
{
    m_pairs.emplace_back(std::move(key), std::move(value));
}

std::string CKeyValueNode::value(const std::string &key) const
{
    for (const CKeyValuePair &pair : m_pairs) {
        if (pair.key() == key)
            return pair.value();
    }
    return std::string();
}

const std::vector<CKeyValuePair> &CKeyValueNode::pairs() const
{
    return m_pairs;
}

} // namespace KVT::Data::Base
