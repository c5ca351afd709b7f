// CReportBuilder::unescape on any value read back from a capture log.
#include "FuzzSupport.h"

#include "dialogs/CReportBuilder.h"

#include <QRegularExpression>

namespace {
// unescape as first written: every copy of an escape replaced at once, search
// after search. Slow, but plainly what the report promises.
QString searched(QString text)
{
    static const QRegularExpression escape(QStringLiteral("\\\\u[0-9a-z]{4}"));
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{4}")));
    QRegularExpressionMatch match = escape.match(text, 0);
    while (match.hasMatch()) {
        const qsizetype d = match.capturedStart();
        const QString sequence = match.captured();
        if (hex.match(sequence.mid(2)).hasMatch())
            text.replace(sequence, QStringLiteral("&#") + QString::number(sequence.mid(2).toUInt(nullptr, 16)) + QLatin1Char(';'));
        match = escape.match(text, d + 1);
    }
    text.replace(QStringLiteral("\\/"), QStringLiteral("/"));
    text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return text;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    CReportBuilder builder;
    const QString out = builder.unescape(text);
    // The slow reference only where it stays quick.
    if (text.size() <= 16384)
        FUZZ_CHECK(out == searched(text), out.toUtf8() + "\n" + searched(text).toUtf8());
    return 0;
}
