// Writes the seed corpus of every fuzz target into the folder given as the
// first argument, one folder per target, from the program's own writers
// (config.xml, the scrambler, the capture logs) and a few wire forms of the
// stream written out here. No outside data.
#include "config/CConfig.h"
#include "stream/CStatus.h"
#include "stream/CStreamLog.h"
#include "util/CScrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Set from the command line in main before any seed is written; each seed lands in a subfolder of
// it named after its target.
QString root;

// Creates root/target as needed; a file that cannot be opened or written in full ends the program
// with status 1.
void seed(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString folder = root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so a failed save becomes an empty seed rather than
    // an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text, name and screen name are pasted into the JSON as they stand, so callers pass them already
// escaped; the screen name also builds the profile image address.
QByteArray statusLine(const QByteArray &text, const QByteArray &name, const QByteArray &screenName)
{
    return "{\"created_at\":\"Wed Aug 27 13:08:45 +0000 2008\",\"id\":1234567890,\"text\":\"" + text
        + "\",\"source\":\"web\",\"truncated\":false,\"user\":{\"id\":42,\"name\":\"" + name
        + "\",\"screen_name\":\"" + screenName
        + "\",\"profile_image_url\":\"http:\\/\\/img.example\\/" + screenName
        + ".png\",\"followers_count\":7},\"entities\":{\"hashtags\":[],\"urls\":[{\"url\":\"http:\\/\\/t.co\\/ab12\","
          "\"indices\":[10,30]}]},\"coordinates\":null,\"place\":null}";
}

// The same kind of status as an object for the capture log writer; values go in as given, here
// with no JSON escaping added.
CStatus status(const std::string &text, const std::string &name, const std::string &screenName)
{
    CStatus s;
    s.setText(text);
    s.setName(name);
    s.setScreenName(screenName);
    s.setCreatedAt("Wed Aug 27 13:08:45 +0000 2008");
    s.setProfileImageUrl("http://img.example/" + screenName + ".png");
    return s;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly one argument, the output folder; anything else exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);
    // config.xml and the capture logs are written here by the program's own writers, then read
    // back as bytes for the seeds.
    QTemporaryDir work;

    const QList<QByteArray> lines = {
        statusLine("caf\\u00e9 and tea http:\\/\\/t.co\\/ab12", "L\\u00e9a Fontaine", "lea_fontaine"),
        statusLine("a \\\"quoted\\\" word, &amp; &lt;b&gt; {braces} [brackets]", "Maya", "mayalind"),
        statusLine("ends with a comma,", "Name \\\"Nick\\\"", "nick"),
        statusLine("\\ud83d\\ude00 emoji and \\\\ backslash", "Emo", "emo")};

    // The JSON reader: single objects.
    for (int i = 0; i < lines.size(); ++i)
        seed("fuzz_json", QStringLiteral("status-%1").arg(i), lines.at(i));
    seed("fuzz_json", QStringLiteral("empty-object"), "{}");
    seed("fuzz_json", QStringLiteral("nested"), "{\"a\":{\"b\":{\"c\":[1,2,{\"d\":\"e\"}]}},\"f\":true}");
    seed("fuzz_json", QStringLiteral("limit"), "{\"delete\":{\"status\":{\"id\":1,\"user_id\":3}}}");

    // The stream parser: two chunking bytes, then a response head and lines.
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n";
    // Each stream parser seed begins with two bytes that fuzz_streamparser takes as its chunking
    // seed before the stream.
    QByteArray stream = head;
    for (const QByteArray &line : lines)
        stream += line + "\r\n";
    seed("fuzz_streamparser", QStringLiteral("stream"), QByteArray("\x01\x02") + stream);
    // The explicit length 2 is needed because "\x07\x00" holds a NUL, at which the one-argument
    // constructor would stop.
    seed("fuzz_streamparser", QStringLiteral("keep-alive"), QByteArray("\x07\x00", 2) + head + "\r\n\r\n" + lines.at(0) + "\r\n\r\n");
    // A refused connection: a 401 head with no body.
    seed("fuzz_streamparser", QStringLiteral("refusal"),
         QByteArray("\x03\x03") + "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Firehose\"\r\n\r\n");
    // The stream ends 40 bytes into the second line, so that status never completes.
    seed("fuzz_streamparser", QStringLiteral("cut"), QByteArray("\x09\x09") + head + lines.at(1).left(40));

    // config.xml as the program writes it, and the damaged forms a user meets.
    CConfig config;
    const QString configPath = work.filePath(QStringLiteral("config.xml"));
    config.save(configPath);
    // Saved before any setter, so this seed is the defaults as written.
    seed("fuzz_config", QStringLiteral("defaults"), readAll(configPath));
    // A quote, a newline, non-Latin and astral characters and an intensity of 7 exercise the
    // writer's escaping.
    config.setTrack(QStringLiteral("#news,weather,caf"));
    config.setIdent(QStringLiteral("some\"one\nnew"));
    config.setPasswd(QStringLiteral("p\u00e4ss w\u00f6rd \U0001F600"));
    config.setAlertAddr(QStringLiteral("someone@example.org"));
    config.setAlertIntensityIndex(7);
    config.setResolveTimeStamps(true);
    config.save(configPath);
    const QByteArray full = readAll(configPath);
    seed("fuzz_config", QStringLiteral("account"), full);
    // Half the file, cut wherever half falls.
    seed("fuzz_config", QStringLiteral("truncated"), full.left(full.size() / 2));
    seed("fuzz_config", QStringLiteral("marks-only"), "<tressolyConfig></tressolyCo");
    // A negative intensity, the case fuzz_config compares loosely because it saves past INT_MAX
    // and reads back as 0.
    seed("fuzz_config", QStringLiteral("negative-intensity"),
         "<tressolyConfig alertIntensityIndex=\"-777777777\"></tressolyConfig>");

    // The scrambler: a first byte of 0 takes the build's key phrase.
    CScrambler scrambler;
    // Each seed below starts with a zero byte, which fuzz_scrambler reads as a key length of 0, so
    // it uses the build's key phrase; the text after it is this phrase's encoding.
    scrambler.setKeyPhrase(QStringLiteral("Gavroqen"));
    for (const QString &value : {QStringLiteral("someone"), QStringLiteral("p\u00e4ss\"w\nrd")}) {
        scrambler.setText(value);
        scrambler.encode();
        // Named by the value's length: "someone" gives stored-7 and the second value stored-9.
        seed("fuzz_scrambler", QStringLiteral("stored-%1").arg(value.size()), QByteArray(1, '\0') + scrambler.text().toUtf8());
    }
    // A first byte of 5 makes fuzz_scrambler take "Key12" as the phrase and "97,,98,x,99" as the
    // stored text.
    seed("fuzz_scrambler", QStringLiteral("own-key"), QByteArray("\x05") + "Key12" + "97,,98,x,99");

    // Capture logs from the program's own writer: closed, still open, and cut in a line.
    const std::string base = QDir(work.path()).filePath(QStringLiteral("caf")).toStdString();
    // Kept outside the block so the file can be read again after the log is gone.
    std::string closedPath;
    {
        CStreamLog log(base);
        log.writeEntry(status("caf\\u00e9 and tea \\\"cups\\\" <b>bold</b> \\/", "L\\u00e9a \"Nick\"", "lea"));
        // A "/>" inside a value and the report's placeholder names, on which fuzz_report's entry
        // count and markup checks rest.
        log.writeEntry(status("a value with /> inside and %ENTRY_TEXT% and %ENTRIES%", "Maya", "maya"));
        log.writeEntry(status("ends with a backslash \\", "Emo", "emo"));
        closedPath = log.fileName();
        // Read while the log is still alive, so this seed is a log still open.
        const QByteArray open = readAll(QString::fromStdString(closedPath));
        seed("fuzz_report", QStringLiteral("still-open"), open);
        // Dropping the last 30 bytes ends the seed inside a line.
        seed("fuzz_report", QStringLiteral("cut-in-a-line"), open.left(open.size() - 30));
    }
    // Read after the log has been destroyed, as a closed log stands.
    seed("fuzz_report", QStringLiteral("closed"), readAll(QString::fromStdString(closedPath)));

    // Single values as the report reads them back.
    seed("fuzz_unescape", QStringLiteral("escapes"), "caf\\u00e9 \\u00E9 \\u00zz \\ud83d\\ude00 a\\/b \\\"q\\\"");
    seed("fuzz_unescape", QStringLiteral("plain"), "no escapes at all");
    seed("fuzz_unescape", QStringLiteral("byte-order-mark"), "\\ufeff at the start, \\uFEFF within");
    seed("fuzz_unescape", QStringLiteral("runs"), "\\\\\\u0041\\\\/\\\\\\\"");
    seed("fuzz_unescape", QStringLiteral("lines"), "one\\ntwo\\r\\n\\t\\\\n \\uD83D\\uDE33 \\ude33 \\x \\u12");
    return 0;
}
