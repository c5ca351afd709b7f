#include "util/CJsonEscapes.h"

namespace {

// U+FFFD, the Unicode replacement character.
constexpr char32_t replacement = 0xFFFD;

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The value of the \u escape at p, or -1 when four hex digits do not follow.
int unicodeEscape(QStringView text, qsizetype p)
{
    // An escape needs six units: the backslash, 'u' and four hex digits.
    if (p + 6 > text.size() || text.at(p) != QLatin1Char('\\') || text.at(p + 1) != QLatin1Char('u'))
        return -1;
    int value = 0;
    for (qsizetype k = p + 2; k < p + 6; ++k) {
        const int digit = hexValue(text.at(k));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void appendCodePoint(QString &out, char32_t code, CJsonEscapes::Form form)
{
    if (form == CJsonEscapes::Form::References) {
        // References form: code 233 is written as "&#233;".
        out += QLatin1String("&#");
        out += QString::number(quint32(code));
        out += QLatin1Char(';');
    } else if (QChar::requiresSurrogates(code)) {
        // Code points above 0xFFFF take two UTF-16 units.
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code));
    }
}

} // namespace

QString CJsonEscapes::resolve(QStringView text, Form form)
{
    const qsizetype n = text.size();
    qsizetype p = text.indexOf(QLatin1Char('\\'));
    // A text without backslashes is copied unchanged.
    if (p < 0)
        return text.toString();

    QString out;
    out.reserve(n);
    // plain is where the next run still to be copied begins.
    qsizetype plain = 0;
    while (p >= 0) {
        out += text.mid(plain, p - plain);
        if (p + 1 >= n) {
            // A backslash that ends the text escapes nothing.
            plain = p;
            break;
        }
        const char16_t next = text.at(p + 1).unicode();
        qsizetype after = p + 2;
        switch (next) {
        case u'"':
        case u'\\':
        case u'/':
            out += QChar(next);
            break;
        case u'b':
            out += QChar(u'\b');
            break;
        case u'f':
            out += QChar(u'\f');
            break;
        case u'n':
            out += QChar(u'\n');
            break;
        case u'r':
            out += QChar(u'\r');
            break;
        case u't':
            out += QChar(u'\t');
            break;
        case u'u': {
            const int value = unicodeEscape(text, p);
            if (value < 0) {
                // Cut or not hex: stays as written, and what follows is read on.
                out += text.mid(p, 2);
                break;
            }
            after = p + 6;
            char32_t code = char32_t(value);
            if (QChar::isHighSurrogate(code)) {
                const int low = unicodeEscape(text, after);
                if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                    code = QChar::surrogateToUcs4(char16_t(value), char16_t(low));
                    after += 6;
                } else {
                    // A high half without a following low half becomes U+FFFD, and the next escape
                    // is read on its own.
                    code = replacement;
                }
            } else if (QChar::isLowSurrogate(code)) {
                // A low half with no high half before it also becomes U+FFFD.
                code = replacement;
            }
            appendCodePoint(out, code, form);
            break;
        }
        default:
            // Unknown: the backslash and its character stay as written.
            out += text.mid(p, 2);
            break;
        }
        plain = after;
        p = text.indexOf(QLatin1Char('\\'), plain);
    }
    out += text.mid(plain);
    return out;
}
