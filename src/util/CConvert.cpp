#include "util/CConvert.h"

#include <cstdlib>
#include <sstream>

// Empty text counts as numeric, and checking stops at the first NUL, so "12\0x" passes; "-5" and "
// 5" do not.
bool CConvert::isNumeric(const std::string &text) const
{
    for (const char c : text) {
        if (c == '\0')
            break;
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int CConvert::toInt(const std::string &text) const
{
    // Parsing stops at the first character that cannot continue the number, so "12ab" gives 12 and
    // "abc" gives 0.
    return std::atoi(text.c_str());
}

long CConvert::toLong(const std::string &text) const
{
    return std::atol(text.c_str());
}

double CConvert::toDouble(const std::string &text) const
{
    return std::atof(text.c_str());
}

std::uint32_t CConvert::parseInt(const std::string &text) const
{
    std::istringstream in(text);
    in >> std::ws;
    // Unsigned extraction would wrap a sign around; only a digit starts a number here.
    const int first = in.peek();
    // peek gives EOF on empty text, so both "" and " -3" give 0.
    if (first < '0' || first > '9')
        return 0;
    std::uint32_t value = 0;
    // On overflow the stream stores the largest value, as wanted.
    in >> value;
    return value;
}

namespace {
template<typename T>
std::string streamed(T value)
{
    std::ostringstream out;
    out << std::dec << value;
    return out.str();
}
} // namespace

std::string CConvert::toString(float value) const
{
    return streamed(value);
}

std::string CConvert::toString(double value) const
{
    return streamed(value);
}

std::string CConvert::toString(int value) const
{
    return streamed(value);
}

std::string CConvert::toString(long value) const
{
    return streamed(value);
}

std::string CConvert::toString(unsigned int value) const
{
    return streamed(value);
}

std::string CConvert::toString(unsigned long value) const
{
    return streamed(value);
}

std::string CConvert::toString(char value) const
{
    // The character itself, not its code: 'A' gives "A", not "65".
    return std::string(1, value);
}

std::string CConvert::toString(unsigned char value) const
{
    return std::string(1, static_cast<char>(value));
}
