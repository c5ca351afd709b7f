// CReportBuilder::unescape on any value read back from a capture log.
#include "FuzzSupport.h"

#include "dialogs/CReportBuilder.h"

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
    // Nothing but what unescape resolves is touched.
    if (!text.contains(QLatin1Char('\\')))
        FUZZ_CHECK(out == text, out.toUtf8());
    return 0;
}
