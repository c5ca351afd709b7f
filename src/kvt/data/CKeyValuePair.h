/*
 * Declares a key/value pair of strings whose non-const accessors let both parts be edited in
 * place.
 */
#pragma once

#include <string>

namespace KVT::Data::Base {

class CKeyValuePair
{
public:
    CKeyValuePair() = default;
    CKeyValuePair(std::string key, std::string value);

    std::string &key();
    std::string &value();
    const std::string &key() const;
    const std::string &value() const;

private:
    std::string m_key;
    std::string m_value;
};

} // namespace KVT::Data::Base
