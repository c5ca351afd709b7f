#pragma once

#include "util/CShiftCipher.h"

// Stored form of one config.xml field: decimal character codes, shifted by the key.
class CScrambler : public CShiftCipher
{
public:
    CScrambler();

    void setKeyPhrase(const QString &phrase);
    void encode();
    void decode();
};
