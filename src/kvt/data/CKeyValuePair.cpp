/*
 * Holds a key and a value as owned strings; the non-const accessors return references, so a
 * default-constructed pair can be filled in place.
 */
#include "kvt/data/CKeyValuePair.h"

namespace KVT::Data::Base {

CKeyValuePair::CKeyValuePair(std::string key, std::string value)
    : m_key(std::move(key))
    , m_value(std::move(value))
{
}

std::string &CKeyValuePair::key()
{
    return m_key;
}

std::string &CKeyValuePair::value()
{
    return m_value;
}

const std::string &CKeyValuePair::key() const
{
    return m_key;
}

const std::string &CKeyValuePair::value() const
{
    return m_value;
}

} // namespace KVT::Data::Base
