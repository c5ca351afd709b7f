/*
 * Encodes a text as its comma-joined decimal UTF-16 codes, such as "65,98" for "Ab", then shifts
 * them along the inherited alphabet with a key made the same way from a phrase. decode undoes the
 * shift and parses the codes back. Set the text and the key phrase first, then read text().
 */
#include "util/CScrambler.h"

#include <QStringList>

namespace {
// The decimal values of the UTF-16 code units, joined by ",".
QString decimalCodes(const QString &text)
{
    QString codes;
    codes.reserve(text.size() * 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0)
            codes += QLatin1Char(',');
        codes += QString::number(text.at(i).unicode());
    }
    return codes;
}
} // namespace

CScrambler::CScrambler()
{
    m_alphabet = SCRAMBLER_ALPHABET;
}

void CScrambler::setKeyPhrase(const QString &phrase)
{
    m_key = decimalCodes(phrase);
}

void CScrambler::encode()
{
    m_text = decimalCodes(m_text);
    shiftAdd();
}

void CScrambler::decode()
{
    shiftSubtract();
    const QStringList parts = m_text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QString plain;
    plain.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        const int code = part.toInt(&ok, 10);
        // A piece that is not a number is dropped, and the mask keeps only the low 16 bits of a
        // larger value.
        if (ok)
            plain += QChar(static_cast<char16_t>(code & 0xFFFF));
    }
    m_text = plain;
}
