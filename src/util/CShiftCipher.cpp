/*
 * Moves each character of the text cyclically along the alphabet by the position of the key
 * character at the same index, repeating the key as needed. shiftSubtract reverses shiftAdd when
 * both use the same alphabet and key.
 */
#include "util/CShiftCipher.h"

// Files written with this table are read back with it: never change its order.
const QString SCRAMBLER_ALPHABET = QStringLiteral(
    "%9zRHf3?:,du#CBa\tWT}\".^h+;E_k4mn {Zj'qV$xs-1G]Q~(D86t7FJ/orpAK)>UP0*|<Xb\x7f"
    "Lge!=MIYc`SyiON[5v&@l\\2w");

CShiftCipher::CShiftCipher()
    : m_alphabet(SCRAMBLER_ALPHABET)
{
}

void CShiftCipher::setAlphabet(const QString &alphabet)
{
    m_alphabet = alphabet;
}

void CShiftCipher::setKey(const QString &key)
{
    m_key = key;
}

void CShiftCipher::setText(const QString &text)
{
    m_text = text;
}

const QString &CShiftCipher::alphabet() const
{
    return m_alphabet;
}

const QString &CShiftCipher::key() const
{
    return m_key;
}

const QString &CShiftCipher::text() const
{
    return m_text;
}

void CShiftCipher::shiftAdd()
{
    const qsizetype n = m_alphabet.size();
    const qsizetype keyLength = m_key.size();
    if (n == 0 || keyLength == 0)
        return;
    for (qsizetype k = 0; k < m_text.size(); ++k) {
        const qsizetype t = m_alphabet.indexOf(m_text.at(k));
        // indexOf takes the first match, so subtract undoes add only when every character of the
        // alphabet is distinct.
        const qsizetype m = m_alphabet.indexOf(m_key.at(k % keyLength));
        // A character without a position stays as it is.
        if (t < 0 || m < 0)
            continue;
        // The +1 makes even the key character at position 0 move the text: with 97 characters, t 3
        // and m 5 give position 9.
        m_text[k] = m_alphabet.at((t + m + 1) % n);
    }
}

void CShiftCipher::shiftSubtract()
{
    const qsizetype n = m_alphabet.size();
    const qsizetype keyLength = m_key.size();
    if (n == 0 || keyLength == 0)
        return;
    for (qsizetype k = 0; k < m_text.size(); ++k) {
        const qsizetype t = m_alphabet.indexOf(m_text.at(k));
        const qsizetype m = m_alphabet.indexOf(m_key.at(k % keyLength));
        if (t < 0 || m < 0)
            continue;
        // This undoes (t + m + 1) % n. Position 9 with m 5 gives 3 again. Position 2 with m 5
        // gives -4, which becomes 93 after adding n 97, and 93 + 5 + 1 = 99 % 97 = 2.
        qsizetype i = t - m - 1;
        while (i < 0)
            i += n;
        m_text[k] = m_alphabet.at(i);
    }
}
