#pragma once

#include <QString>

// 97 distinct ASCII characters, holding the ten digits and ",".
extern const QString SCRAMBLER_ALPHABET;

// Moves every character of a text cyclically along the alphabet by key amounts.
class CShiftCipher
{
public:
    CShiftCipher();

    void setAlphabet(const QString &alphabet);
    void setKey(const QString &key);
    void setText(const QString &text);
    const QString &alphabet() const;
    const QString &key() const;
    const QString &text() const;

    // A character outside the alphabet, and an empty key, leave the text as it is.
    void shiftAdd();
    void shiftSubtract();

protected:
    QString m_alphabet;
    QString m_key;
    QString m_text;
};
