// The one reading of the stream's escapes on any text: wherever the text is a
// JSON string, it must read as QJsonDocument reads it; and the report's form,
// with a reference for each \u escape, must stand for the same characters.
#include "FuzzSupport.h"

#include "dialogs/CReportBuilder.h"
#include "util/CJsonEscapes.h"

#include "../tests/support/JsonStringReading.h"

#include <QRegularExpression>

namespace {
// The references "&#N;" of a text read back as characters.
QString withoutReferences(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    QString out;
    qsizetype plain = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(plain, m.capturedStart() - plain);
        // Not through QString::fromUcs4, which drops a U+FEFF as a byte order mark.
        const char32_t code = m.captured(1).toUInt();
        if (QChar::requiresSurrogates(code)) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        plain = m.capturedEnd();
    }
    out += QStringView(text).mid(plain);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QString characters = CJsonEscapes::resolve(text);

    if (const std::optional<QString> expected = jsonStringReading(bytes))
        FUZZ_CHECK(characters == *expected, characters.toUtf8() + "\n--\n" + expected->toUtf8());

    // A text of its own references would be read back as characters too.
    if (!text.contains(QLatin1Char('&'))) {
        const QString references = CReportBuilder().unescape(text);
        FUZZ_CHECK(withoutReferences(references) == characters, references.toUtf8() + "\n--\n" + characters.toUtf8());
    }
    return 0;
}
