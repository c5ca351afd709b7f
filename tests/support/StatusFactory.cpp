/*
 * Writes status objects as JSON text by hand, key by key in a fixed order, so the escaping matches
 * the wire form the header describes. statusLine fills every value the caller leaves empty from
 * stableHash of the screen name, or of the text and time, so equal fields give equal lines in
 * every run. next draws the author, tracks, template and optional extras from the mt19937 through
 * pick, advances the clock and id, and passes the result to statusLine. Entity positions are
 * measured on the plain text, while the text field carries HTML entities and escapes.
 */
#include "StatusFactory.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// A hash that stays the same from run to run (qHash is seeded per process).
quint64 stableHash(const QString &text)
{
    // This is 64-bit FNV-1a over the UTF-8 bytes: each byte is xored in, then the hash is
    // multiplied by the prime, wrapping modulo 2^64.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Names, locations and descriptions are UTF-8 literals read with fromUtf8. Screen names are read
// with fromLatin1 and matched by the ASCII-only mention pattern, so they keep to letters, digits
// and underscore.
struct Author
{
    const char *name;
    const char *screenName;
    const char *location;
    const char *description;
};

// Names with accents are written as UTF-8 here and reach the wire as \u escapes.
const Author authors[] = {
    {"Maya Lindqvist", "mayalind", "Stockholm", "Builds things that blink."},
    {"L\xc3\xa9" "a Fontaine", "lea_fontaine", "Lyon", "Caf\xc3\xa9 first, code second."},
    {"Ravi Kumar", "ravikdev", "Bangalore", "Compilers, cricket, coffee."},
    {"Tom O'Brien", "tobrien", "Dublin", "Opinions are my cat's."},
    {"Ana Souza", "anasouza", "Recife", "Open source on weekends"},
    {"Jonas Weber", "jweber", "Berlin", "Kernel hacker / bad guitarist"},
    {"Ren\xc3\xa9" "e Dupr\xc3\xa9", "rdupre", "Montr\xc3\xa9" "al", "Teaching kids to code."},
    {"Kenji Sato", "kenjisato", "Osaka", "Embedded & UI"},
    {"Priya Natarajan", "priyan", "Chennai", "QA by day, <3 retro games by night"},
    {"Sam Carter", "samcarter", "Austin, TX", "Writes docs nobody reads."},
    {"Olga Petrova", "opetrova", "Riga", "Packaging all the things"},
    {"Diego Ram\xc3\xadrez", "dramirez", "Madrid", "Backend, sometimes frontend."},
    {"Hannah Kim", "hkim_dev", "Seoul", "She/her. Rust and Qt."},
    {"Felix Baumann", "felixb", "Z\xc3\xbcrich", "Mountains and makefiles"},
    {"Grace Okafor", "graceokafor", "Lagos", "Community organiser"},
    {"Mark \"Sparky\" Lee", "sparkylee", "Vancouver", "Hardware tinkerer"},
};

// Each template holds %1 once. Between them they carry a newline, quotes, a slash, &, <, > and
// multi-byte UTF-8, so a generated stream passes through every branch of jsonEscape and
// withEntities.
const char *const oneTrack[] = {
    "Just shipped a new release of our %1 tool",
    "Anyone going to the %1 meetup tonight?",
    "Reading up on %1 on the train this morning",
    "Three hours of debugging and it was a typo.\nClassic %1",
    "Is it just me or is %1 everywhere this week?",
    "Great talk on %1 today, thanks to everyone who came",
    "Finally got my %1 setup working on the old laptop",
    "Caf\xc3\xa9, a croissant and %1: the perfect Sunday",
    "New blog post: what I learned teaching %1 to beginners",
    "Our team is hiring people who love %1",
    "Q&A about %1 at noon, bring questions",
    "He said \"just use %1\" and walked away",
    "CI/CD pipeline for %1 finally green",
    "%1 <3 \xF0\x9F\x98\xB3",
    "The %1 docs saved my afternoon again",
    "Can't decide between two %1 books, any advice?",
};

// One template puts CRLF inside the text, which jsonEscape turns into \r\n escapes.
const char *const twoTracks[] = {
    "Comparing %1 and %2 for the next project",
    "%1 + %2 = a very long night",
    "Wrote a small demo mixing %1 with %2",
    "Slides from my %1 talk are up,\r\nwith a bonus on %2",
};

// These are Latin-1 only and chosen by seed % 4, so one screen name always shows the same source;
// their quotes and slashes come out escaped.
const char *const sources[] = {
    "web",
    "<a href=\"http://twitter.com/download/iphone\" rel=\"nofollow\">Twitter for iPhone</a>",
    "<a href=\"http://twitter.com/download/android\" rel=\"nofollow\">Twitter for Android</a>",
    "<a href=\"http://www.tweetdeck.com\" rel=\"nofollow\">TweetDeck</a>",
};

// Gives the array length as a quint32 at compile time, for use as a pick bound.
template <typename T, std::size_t N>
constexpr quint32 countOf(const T (&)[N])
{
    return static_cast<quint32>(N);
}

// The key goes out as it stands, so keys must need no escaping; only the value is escaped.
QByteArray str(const char *key, const QString &value)
{
    return '"' + QByteArray(key) + "\":\"" + StatusFactory::jsonEscape(value) + '"';
}

QByteArray num(const char *key, quint64 value)
{
    return '"' + QByteArray(key) + "\":" + QByteArray::number(value);
}

QByteArray lit(const char *key, const char *literal)
{
    // Used for JSON literals such as null, true and false, which must stay unquoted.
    return '"' + QByteArray(key) + "\":" + literal;
}

QByteArray indices(qsizetype from, qsizetype to)
{
    return "\"indices\":[" + QByteArray::number(from) + ',' + QByteArray::number(to) + ']';
}

// The entities the service lists for a text: hashtags, links and mentions,
// with their positions in the unescaped text.
QByteArray entities(const QString &text)
{
    // Only this pattern uses Unicode properties, so a hashtag can hold accented letters, while \w
    // in the link and mention patterns matches ASCII only.
    static const QRegularExpression hashtag(QStringLiteral("#(\\w+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // Path segments take only word characters and hyphens, so a full stop or comma after the last
    // segment stays out of the link.
    static const QRegularExpression link(QStringLiteral("https?://[\\w.-]+(?:/[\\w-]+)*"));
    static const QRegularExpression mention(QStringLiteral("@(\\w+)"));

    QList<QByteArray> tags;
    for (auto it = hashtag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The text leaves out the '#', but the indices include it: "#qt rocks" gives text "qt" and
        // indices [0,3]. Offsets count UTF-16 units of the unescaped text.
        tags << '{' + str("text", m.captured(1)) + ',' + indices(m.capturedStart(), m.capturedEnd()) + '}';
    }
    QList<QByteArray> urls;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The last path segment, six to ten letters and digits for a shortLink result, becomes the
        // code in the expanded and display forms.
        const QString code = m.captured().section(QLatin1Char('/'), -1);
        urls << '{' + str("url", m.captured()) + ','
                + str("expanded_url", QStringLiteral("http://example.org/read/") + code) + ','
                + str("display_url", QStringLiteral("example.org/read/") + code) + ','
                + indices(m.capturedStart(), m.capturedEnd()) + '}';
    }
    QList<QByteArray> mentions;
    for (auto it = mention.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // This is the same formula as the user id in statusLine, so a mention of a screen name
        // carries the same id as that author's statuses.
        const quint64 id = stableHash(m.captured(1)) % 900000000ULL + 10000000ULL;
        mentions << '{' + str("screen_name", m.captured(1)) + ',' + str("name", m.captured(1)) + ','
                        + num("id", id) + ',' + str("id_str", QString::number(id)) + ','
                        + indices(m.capturedStart(), m.capturedEnd()) + '}';
    }
    // A text without matches still gets all three keys, each with an empty array.
    return "\"entities\":{\"hashtags\":[" + tags.join(',') + "],\"urls\":[" + urls.join(',')
        + "],\"user_mentions\":[" + mentions.join(',') + "]}";
}

// The service stores texts with these three as HTML entities.
QString withEntities(QString text)
{
    // The ampersand goes first; done after <, it would turn "&lt;" into "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

} // namespace

QByteArray StatusFactory::jsonEscape(const QString &value)
{
    QByteArray out;
    out.reserve(value.size() + value.size() / 4);
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'/':
            out += "\\/";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u >= 0x7f || u == u'<' || u == u'>')
                out += QByteArray("\\u") + QByteArray::number(u, 16).rightJustified(4, '0');
            else
                out += static_cast<char>(u);
        }
    }
    return out;
}

QString StatusFactory::createdAt(const QDateTime &time)
{
    // The C locale keeps day and month names in English whatever the system locale; converting to
    // UTC first makes the fixed "+0000" true.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd MMM dd HH:mm:ss +0000 yyyy"));
}

QByteArray StatusFactory::statusLine(const QString &text, const QString &name, const QString &screenName,
                                     const QString &createdAt)
{
    Fields fields;
    fields.text = text;
    fields.name = name;
    fields.screenName = screenName;
    fields.createdAt = createdAt;
    return statusLine(fields);
}

QByteArray StatusFactory::statusLine(const Fields &fields)
{
    // An empty createdAt takes the current time, which also feeds the id below, so such lines
    // differ from run to run.
    const QString created = fields.createdAt.isEmpty() ? createdAt(QDateTime::currentDateTimeUtc()) : fields.createdAt;
    const quint64 seed = stableHash(fields.screenName);
    // Without an id, the hash of text plus time lands between 240000000000000000 and
    // 249999999999999999; the same text at the same time always gets the same id.
    const quint64 id = fields.id ? fields.id : 240000000000000000ULL + stableHash(fields.text + created) % 10000000000000000ULL;
    // Lies between 10000000 and 909999999 and is fixed for each screen name.
    const quint64 userId = seed % 900000000ULL + 10000000ULL;
    // The address uses seed % 2000000000 as its folder, with "x" as the file name when the seed is
    // divisible by 3 and "avatar" otherwise.
    const QString imageUrl = !fields.profileImageUrl.isEmpty()
        ? fields.profileImageUrl
        : QStringLiteral("http://a0.twimg.com/profile_images/%1/%2_normal.jpg")
              .arg(seed % 2000000000ULL)
              .arg(seed % 3 ? QStringLiteral("avatar") : QStringLiteral("x"));
    // rawText skips both withEntities and jsonEscape and goes between the quotes byte for byte.
    const QByteArray text = fields.rawText.isEmpty() ? jsonEscape(withEntities(fields.text)) : fields.rawText;
    const QByteArray source = jsonEscape(QString::fromLatin1(sources[seed % countOf(sources)]));

    QList<QByteArray> user;
    // The counts are the seed reduced by fixed bounds, so each screen name keeps the same profile
    // numbers. The https image address is the http one with only its host prefix swapped.
    user << num("id", userId) << str("id_str", QString::number(userId)) << str("name", fields.name)
         << str("screen_name", fields.screenName) << str("location", fields.location)
         << (fields.description.isEmpty() ? lit("description", "null") : str("description", fields.description))
         << lit("url", "null") << lit("protected", "false") << num("followers_count", seed % 5000)
         << num("friends_count", seed % 700) << num("listed_count", seed % 40)
         << str("created_at", QStringLiteral("Mon May 07 01:02:52 +0000 2007")) << num("favourites_count", seed % 300)
         << lit("utc_offset", "null") << lit("time_zone", "null") << lit("geo_enabled", "false")
         << lit("verified", "false") << num("statuses_count", seed % 20000) << str("lang", QStringLiteral("en"))
         << str("profile_background_color", QStringLiteral("C0DEED"))
         << str("profile_image_url", imageUrl)
         << str("profile_image_url_https",
                QString(imageUrl).replace(QStringLiteral("http://a0."), QStringLiteral("https://si0.")))
         << lit("default_profile", "true") << lit("following", "null") << lit("follow_request_sent", "null")
         << lit("notifications", "null");

    QList<QByteArray> status;
    // Entities are computed on fields.text, never on rawText, so a status given only raw text
    // lists empty entity arrays.
    status << str("created_at", created) << num("id", id) << str("id_str", QString::number(id))
           << "\"text\":\"" + text + '"' << "\"source\":\"" + source + '"' << lit("truncated", "false")
           << lit("in_reply_to_status_id", "null") << lit("in_reply_to_status_id_str", "null")
           << lit("in_reply_to_user_id", "null") << lit("in_reply_to_user_id_str", "null")
           << lit("in_reply_to_screen_name", "null") << "\"user\":{" + user.join(',') + '}' << lit("geo", "null")
           << lit("coordinates", "null") << lit("place", "null") << lit("contributors", "null")
           << num("retweet_count", 0) << entities(fields.text) << lit("favorited", "false")
           << lit("retweeted", "false");
    // The escaped text holds no raw line break, so the final CRLF alone separates lines.
    return '{' + status.join(',') + "}\r\n";
}

// Different seeds start the ids about a million apart. An empty track list falls back to "news",
// so tracks.size() never gives pick a zero bound.
StatusFactory::StatusFactory(const QStringList &tracks, quint32 seed)
    : tracks(tracks), random(seed), nextId(244111636544225280ULL + quint64(seed) * 1000003ULL)
{
    if (this->tracks.isEmpty())
        this->tracks << QStringLiteral("news");
}

void StatusFactory::setStartTime(const QDateTime &time)
{
    clock = time.toUTC();
}

// bound must not be 0, since the modulo would divide by zero.
quint32 StatusFactory::pick(quint32 bound)
{
    // The engine's raw output is fixed by the standard; distributions are not.
    return static_cast<quint32>(random() % bound);
}

QString StatusFactory::shortLink()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString code;
    // The code is six to ten characters long.
    const quint32 length = 6 + pick(5);
    for (quint32 i = 0; i < length; ++i)
        code += QLatin1Char(alphabet[pick(sizeof alphabet - 1)]);
    return QStringLiteral("http://t.co/") + code;
}

QByteArray StatusFactory::next()
{
    // Every pick call below consumes the engine in a fixed order; adding, removing or reordering
    // one changes every later status of the same seed.
    const quint32 authorIndex = pick(countOf(authors));
    const Author &author = authors[authorIndex];
    const QString first = tracks.at(pick(static_cast<quint32>(tracks.size())));
    QString text;
    // With several tracks, about one status in five mentions two. The && short-circuits, so a
    // single track consumes no draw here.
    if (tracks.size() > 1 && pick(5) == 0) {
        QString second = tracks.at(pick(static_cast<quint32>(tracks.size())));
        // A repeat is replaced by the next track in list order, wrapping: with tracks qt and kde
        // and both draws on kde, the second becomes qt.
        if (second == first)
            second = tracks.at((tracks.indexOf(first) + 1) % tracks.size());
        // Both replacements happen in one pass, so a track that itself contains "%2" stays as
        // written.
        text = QString::fromUtf8(twoTracks[pick(countOf(twoTracks))]).arg(first, second);
    } else {
        text = QString::fromUtf8(oneTrack[pick(countOf(oneTrack))]).arg(first);
    }
    // Appends a short link to about one status in four, a mention to one in six and the accented
    // suffix to one in ten.
    if (pick(4) == 0)
        text += QLatin1Char(' ') + shortLink();
    if (pick(6) == 0) {
        // Someone else than the author.
        const quint32 other = (authorIndex + 1 + pick(countOf(authors) - 1)) % countOf(authors);
        text += QStringLiteral(" via @") + QLatin1String(authors[other].screenName);
    }
    if (pick(10) == 0)
        text += QStringLiteral(" \u2014 d\u00e9j\u00e0 vu");

    QString created;
    if (clock.isValid()) {
        // Each status is 1 to 4 seconds after the one before. With no start time, created stays
        // empty and statusLine uses the current time.
        clock = clock.addSecs(1 + pick(4));
        created = createdAt(clock);
    }
    // Ids strictly increase by 1 to 1000000 per status; this draw happens whether or not a clock
    // is set.
    nextId += 1 + pick(1000000);

    Fields fields;
    fields.text = text;
    fields.name = QString::fromUtf8(author.name);
    fields.screenName = QString::fromLatin1(author.screenName);
    fields.createdAt = created;
    fields.location = QString::fromUtf8(author.location);
    fields.description = QString::fromUtf8(author.description);
    // A set id stops statusLine from deriving one from the text.
    fields.id = nextId;
    return statusLine(fields);
}

QList<QByteArray> StatusFactory::next(int count)
{
    QList<QByteArray> lines;
    lines.reserve(count);
    // A count of zero or less gives an empty list.
    for (int i = 0; i < count; ++i)
        lines << next();
    return lines;
}
