// CScrambler::decode on any stored form (a hand-edited config.xml can hold
// anything), and encode then decode on any value, which must give the value.
#include "FuzzSupport.h"

#include "buildsettings.h"
#include "util/CScrambler.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    // The first byte splits the input into a key phrase and a text.
    if (size < 1)
        return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const QString phrase = keyLength == 0 ? QString::fromUtf8(BuildSettings::configKeyPhrase)
                                          : QString::fromLatin1(reinterpret_cast<const char *>(data + 1),
                                                                static_cast<qsizetype>(keyLength));
    const char *rest = reinterpret_cast<const char *>(data + 1 + keyLength);
    const auto restLength = static_cast<qsizetype>(size - 1 - keyLength);

    CScrambler scrambler;
    scrambler.setKeyPhrase(phrase);

    // A stored form as it could stand in the file: any characters.
    scrambler.setText(QString::fromUtf8(rest, restLength));
    scrambler.decode();
    scrambler.setText(QString::fromLatin1(rest, restLength));
    scrambler.decode();

    // Any value, UTF-16 code units included, comes back exactly.
    QString value(restLength / 2, Qt::Uninitialized);
    std::memcpy(value.data(), rest, static_cast<std::size_t>(value.size()) * sizeof(QChar));
    scrambler.setText(value);
    scrambler.encode();
    const QString stored = scrambler.text();
    scrambler.setText(stored);
    scrambler.decode();
    FUZZ_CHECK(scrambler.text() == value, stored.toUtf8());
    return 0;
}
