/*
 * Declares the byte-string and number conversions that CConvert.cpp implements.
 */
#pragma once

#include <cstdint>
#include <string>

// Conversions between byte strings and numbers.
class CConvert
{
public:
    bool isNumeric(const std::string &text) const;
    int toInt(const std::string &text) const;
    long toLong(const std::string &text) const;
    double toDouble(const std::string &text) const;
    // Unsigned decimal after leading white space; 0 when no digit starts it.
    std::uint32_t parseInt(const std::string &text) const;

    std::string toString(float value) const;
    std::string toString(double value) const;
    std::string toString(int value) const;
    std::string toString(long value) const;
    std::string toString(unsigned int value) const;
    std::string toString(unsigned long value) const;
    // Both char overloads give one character rather than a number.
    std::string toString(char value) const;
    std::string toString(unsigned char value) const;
};
