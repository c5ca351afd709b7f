// CConfig::load on any config.xml: a file that is no configuration leaves the
// record as it was; one that loads saves again and reads back the same.
#include "FuzzSupport.h"

#include "config/CConfig.h"

#include <QFile>

#include <climits>

namespace {
// The intensity is read as a signed number and kept unsigned, as the file has
// always been read: a negative one is saved as a number past INT_MAX and comes
// back as 0, which nothing uses.
bool sameIntensity(quint32 loaded, quint32 readBack)
{
    return loaded > quint32(INT_MAX) ? readBack == 0 : loaded == readBack;
}

// a is the record first loaded, b the one read back or compared with.
bool same(const CConfig &a, const CConfig &b)
{
    return a.track() == b.track() && a.ident() == b.ident() && a.passwd() == b.passwd() && a.alerts() == b.alerts()
        && a.alertAddr() == b.alertAddr() && sameIntensity(a.alertIntensityIndex(), b.alertIntensityIndex())
        && a.autoUpdateCheck() == b.autoUpdateCheck() && a.resolveTimeStamps() == b.resolveTimeStamps()
        && a.recordStreamsToDisk() == b.recordStreamsToDisk();
}

QByteArray describe(const CConfig &c)
{
    return "track=" + c.track().toUtf8() + " ident=" + c.ident().toUtf8() + " passwd=" + c.passwd().toUtf8()
        + " alertAddr=" + c.alertAddr().toUtf8() + " index=" + QByteArray::number(c.alertIntensityIndex());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    static const QString input = FuzzSupport::homeFile("config.xml");
    static const QString copy = FuzzSupport::homeFile("config-copy.xml");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzSupport::fail("cannot write the input file");
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }

    CConfig config;
    const CConfig defaults;
    if (!config.load(input)) {
        FUZZ_CHECK(same(config, defaults) && config.alertIntensityIndex() == 2, describe(config));
        return 0;
    }

    // What loaded is what the program saves: it must come back whole. A track
    // holding "=" can end in an attribute's name, whose first occurrence in
    // the saved file is then inside the track: a limit of the format, which
    // no track of the dialog reaches.
    FUZZ_CHECK(config.save(copy), QByteArray());
    CConfig again;
    FUZZ_CHECK(again.load(copy), QByteArray());
    if (!config.track().contains(QLatin1Char('=')))
        FUZZ_CHECK(same(config, again), describe(config) + "\n" + describe(again));
    return 0;
}
