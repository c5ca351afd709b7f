// CStreamParser::parse on any stream, cut into chunks at random places: a
// status must come out the same whatever the chunking, and every status the
// parser yields must render into a track view without becoming markup.
// (The reading of the escapes is checked against JSON's own in fuzz_unescape.)
#include "FuzzSupport.h"

#include "app/CTrackView.h"
#include "stream/CDataLog.h"
#include "stream/CStreamParser.h"

#include <QRegularExpression>

#include <random>
#include <string>
#include <vector>

namespace {
bool same(const CStatus &a, const CStatus &b)
{
    return a.name() == b.name() && a.screenName() == b.screenName() && a.text() == b.text()
        && a.profileImageUrl() == b.profileImageUrl() && a.createdAt() == b.createdAt();
}

QByteArray describe(const std::vector<CStatus> &statuses)
{
    QByteArray out;
    for (const CStatus &s : statuses)
        out += QByteArray::fromStdString(s.text()) + '\n';
    return out;
}

// What the display writes itself: the author anchor, the short-link anchors and the line breaks.
QString withoutOwnMarkup(QString html)
{
    // The shortener's host goes into the link pattern as it stands, so its "." takes any character.
    static const QRegularExpression shortLinks(
        QStringLiteral("<a href=\"") + QRegularExpression::escape(CTrackView::linkAnchor)
            + QStringLiteral("\" style=\"color:#000000;text-decoration:none;\">http://t.co/[a-z0-9]+</a>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression author(
        QStringLiteral("^<a href=\"") + QRegularExpression::escape(CTrackView::authorAnchor)
        + QStringLiteral("\" style=\"color:#0093c0;text-decoration:none;\"><b>[^<>]*</b></a>: "));
    // A lone surrogate (an unpaired escape) would keep any expression from matching.
    for (QChar &c : html) {
        if (c.isSurrogate())
            c = QLatin1Char('?');
    }
    html.remove(author);
    html.remove(shortLinks);
    // The author's line breaks.
    html.remove(QStringLiteral("<br />"));
    return html;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the chunking, the rest is the stream.
    std::minstd_rand cut((unsigned(data[0]) << 8 | data[1]) + 1u);
    const std::string stream(reinterpret_cast<const char *>(data + 2), size - 2);

    CStreamParser whole;
    const std::vector<CStatus> expected = whole.parse(stream);

    CStreamParser chunked;
    std::vector<CStatus> got;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t length = std::min<std::size_t>(1 + cut() % 97, stream.size() - at);
        const std::vector<CStatus> part = chunked.parse(stream.substr(at, length));
        got.insert(got.end(), part.begin(), part.end());
        at += length;
        // An empty read now and then, as a socket may deliver.
        if (cut() % 8 == 0)
            FUZZ_CHECK(chunked.parse(std::string()).empty(), QByteArray());
    }
    FUZZ_CHECK(got.size() == expected.size(), describe(expected) + "--\n" + describe(got));
    for (std::size_t i = 0; i < got.size(); ++i)
        FUZZ_CHECK(same(got[i], expected[i]), describe(expected) + "--\n" + describe(got));

    static CDataLog display;
    for (const CStatus &status : expected) {
        FUZZ_CHECK(status.isComplete(), QByteArray());
        const QString line = withoutOwnMarkup(display.statusLine(status));
        FUZZ_CHECK(!line.contains(QLatin1Char('<')) && !line.contains(QLatin1Char('>')), line.toUtf8());
    }
    return 0;
}
