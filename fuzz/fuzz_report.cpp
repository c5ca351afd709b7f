// CReportBuilder::build on any capture log: the report is the templates'
// markup and the authors' line breaks, and nothing more, whatever the log's
// values hold.
#include "FuzzSupport.h"

#include "config/CDataFolders.h"
#include "dialogs/CReportBuilder.h"
#include "util/CFileUtil.h"

#include <QFile>

namespace {
struct Markup
{
    qsizetype open = 0;
    qsizetype close = 0;
    qsizetype quote = 0;
};

Markup markup(const QString &html)
{
    return {html.count(QLatin1Char('<')), html.count(QLatin1Char('>')), html.count(QLatin1Char('"'))};
}

// The entries the builder fills: each "<entry" with a "/>" after it.
qsizetype entryCount(const QString &log)
{
    qsizetype count = 0;
    qsizetype e = log.indexOf(QLatin1String("<entry"));
    while (e >= 0) {
        const qsizetype w = log.indexOf(QLatin1String("/>"), e);
        if (w < 0)
            break;
        ++count;
        e = log.indexOf(QLatin1String("<entry"), w);
    }
    return count;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    if (CDataFolders().reportTemplate().isEmpty())
        FuzzSupport::fail("the report templates are not beside the fuzzer");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    static const QString path = FuzzSupport::homeFile("capture-1350000000.xml");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzSupport::fail("cannot write the input file");
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    static const CDataFolders folders;
    static const Markup report = markup(folders.reportTemplate());
    static const Markup entry = markup(folders.entryTemplate());

    // The track named in the report; a "%" could name a placeholder the report fills later.
    QString parameter = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(std::min<std::size_t>(size, 24)));
    parameter.remove(QLatin1Char('%'));

    CReportBuilder builder;
    const QString html = builder.build(path, parameter);
    // Read as the builder reads it: a byte order mark, for one, changes the text.
    const qsizetype entries = entryCount(CFileUtil().readTextFile(path));

    // The authors' line breaks are the one markup that values bring.
    const Markup got = markup(QString(html).remove(QLatin1String("<br />")));
    const QByteArray detail = "entries " + QByteArray::number(entries) + "\n" + html.right(1500).toUtf8();
    FUZZ_CHECK(got.open == report.open + entries * entry.open, detail);
    FUZZ_CHECK(got.close == report.close + entries * entry.close, detail);
    FUZZ_CHECK(got.quote == report.quote + entries * entry.quote, detail);
    return 0;
}
