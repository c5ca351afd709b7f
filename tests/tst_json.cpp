/*
 * Tests the byte-level JSON reader `CJsonDocument` by parsing texts and checking the node tree it
 * builds. `dump` flattens that tree into lines, with each node's pairs before its children, so
 * expected trees can be written as string lists. `compareWithQt` walks an object parsed by
 * `QJsonDocument` and sets each member against the raw value the reader kept. `parse` adds to
 * whatever the tree already holds, so tests that reuse a document call `clear` on the root between
 * texts. Further tests cover rejected input, lookup, clearing and deletion order through a
 * recording node subclass, deeply nested input and status files from the shared test data.
 */
#include "TestMain.h"
#include "TestSupport.h"

#include "kvt/data/CJsonDocument.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using KVT::Data::Base::CKeyValueNode;
using KVT::Data::Base::CNode;
using KVT::Data::Json::CJsonDocument;
using KVT::Data::Json::CJsonNode;

namespace {
// Maps each byte to one character through Latin-1, so raw escapes and non-ASCII bytes show exactly
// as the reader stored them, and the explicit size keeps any embedded zero bytes.
QString latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The whole tree, one line per pair ("child/key=value") and per child ("child{").
void dump(const CNode *node, const QString &prefix, QStringList &lines)
{
    // Only key-value nodes carry pairs. All of a node's pairs are written before any child, so
    // `{"user":{"name":"Ann"},"after":"y"}` dumps as `after=y`, `user{`, `user/name=Ann`, whatever
    // the order in the text.
    if (const auto *pairs = dynamic_cast<const CKeyValueNode *>(node)) {
        for (const auto &pair : pairs->pairs())
            lines << prefix + latin1(pair.key()) + QLatin1Char('=') + latin1(pair.value());
    }
    // Each child adds a `name{` line, then recurses with `name/` appended to the prefix, giving
    // paths such as `a/b/c=1` two levels down; the recursion is as deep as the tree.
    for (const CNode *child : node->children()) {
        lines << prefix + latin1(child->name()) + QLatin1Char('{');
        dump(child, prefix + latin1(child->name()) + QLatin1Char('/'), lines);
    }
}

// Starts with an empty prefix, so the root's own pairs appear bare, as in `a=1`.
QStringList dump(const CNode *node)
{
    QStringList lines;
    dump(node, QString(), lines);
    return lines;
}

// A raw value decoded as JSON decodes it, so it can be set against QJsonDocument.
QString decodeRaw(const std::string &raw)
{
    // Wraps the raw bytes as the only string of a one-element array, so Qt undoes the escapes as
    // JSON defines them: raw `a\"b` becomes `a"b`. If the raw bytes are not a valid string body, a
    // marker text comes back, and that marker then differs from Qt's value.
    const QByteArray wrapped = "[\"" + QByteArray::fromStdString(raw) + "\"]";
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return QStringLiteral("<not a JSON string: %1>").arg(latin1(raw));
    return document.array().at(0).toString();
}

// Depth-first, so `[[1,2],[3,4]]` becomes 1, 2, 3, 4, in the same order as the reader's
// comma-joined `1,2,3,4`.
void flattenNumbers(const QJsonArray &array, QList<double> &numbers)
{
    for (const QJsonValue &element : array) {
        if (element.isArray())
            flattenNumbers(element.toArray(), numbers);
        else
            numbers << element.toDouble();
    }
}

// Every member of the object against what the reader made of it; one line per difference.
void compareWithQt(const CJsonNode *node, const QJsonObject &object, const QString &path, QStringList &differences)
{
    // Each difference line carries the path of enclosing keys, such as `user/name: read '...',
    // QJsonDocument '...'`.
    auto differ = [&](const QString &key, const QString &ours, const QString &theirs) {
        differences << QStringLiteral("%1%2: read '%3', QJsonDocument '%4'").arg(path, key, ours, theirs);
    };
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const std::string stdKey = key.toStdString();
        const QJsonValue value = it.value();
        // A missing key gives an empty string and a missing child gives null, as `lookup` shows,
        // so each branch below also catches absent members.
        const std::string raw = node->value(stdKey);
        const auto *child = static_cast<const CJsonNode *>(node->findChild(stdKey));

        QJsonValue scalar = value;
        // An array whose first element is a string or an object is set against that element alone,
        // because the reader keeps only the first one: `{"s":["a,b","c"]}` reads as `s=a,b`. Empty
        // arrays, and arrays starting with a number, bool, null or array, go to the array branch.
        if (value.isArray() && !value.toArray().isEmpty() && !value.toArray().at(0).isArray()
            && !value.toArray().at(0).isDouble() && !value.toArray().at(0).isBool()
            && !value.toArray().at(0).isNull())
            scalar = value.toArray().at(0); // an array of strings or objects reads as its first element

        // A nested object is compared recursively, with `key/` added to the path for its
        // difference lines.
        if (scalar.isObject()) {
            if (!child)
                differ(key, QStringLiteral("<no child>"), QStringLiteral("<object>"));
            else
                compareWithQt(child, scalar.toObject(), path + key + QLatin1Char('/'), differences);
        } else if (scalar.isString()) {
            if (decodeRaw(raw) != scalar.toString())
                differ(key, latin1(raw), scalar.toString());
        } else if (scalar.isBool() || scalar.isNull()) {
            // Literals are stored as their bare text, so the raw value must read exactly `true`,
            // `false` or `null`.
            const QString theirs = scalar.isNull() ? QStringLiteral("null")
                                                   : (scalar.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            if (latin1(raw) != theirs)
                differ(key, latin1(raw), theirs);
        } else if (scalar.isDouble()) {
            // The raw text must parse as a number and be exactly equal to Qt's: raw `12` against
            // 12.0 passes, and raw text that does not parse always differs.
            bool ok = false;
            const double ours = latin1(raw).toDouble(&ok);
            if (!ok || ours != scalar.toDouble())
                differ(key, latin1(raw), QString::number(scalar.toDouble()));
        } else if (scalar.isArray()) {
            // The reader joins array numbers with commas, such as `0,22`. Skipping empty parts
            // turns the raw text of an empty array into an empty list, which matches Qt's empty
            // array.
            QList<double> theirs;
            flattenNumbers(scalar.toArray(), theirs);
            QList<double> ours;
            const QStringList parts = latin1(raw).split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &part : parts)
                ours << part.toDouble();
            if (ours != theirs)
                differ(key, latin1(raw), QStringLiteral("<%1 numbers>").arg(theirs.size()));
        }
    }
}

// If Qt cannot read the text, `object()` is empty and no difference is found, so callers first
// check that Qt accepts the text or that it has a `user` object.
QStringList differencesFromQt(CJsonDocument &document, const QByteArray &text)
{
    QStringList differences;
    compareWithQt(document.root(), QJsonDocument::fromJson(text).object(), QString(), differences);
    return differences;
}

// Builds the long nesting texts of `deepNesting_data`, such as `{"a":{` repeated.
QByteArray repeated(const char *piece, int times)
{
    return QByteArray(piece).repeated(times);
}
} // namespace

// Each data-driven slot gets its rows from the `_data` slot of the same name, defined below.
class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void rejectsTextNotInBraces_data();
    void rejectsTextNotInBraces();
    void emptyObjectAndAppending();
    void tree_data();
    void tree();
    void lookup();
    void statusLikeObjects_data();
    void statusLikeObjects();
    void clearEmptiesTheTree();
    void childrenDeletedLastFirst();
    void deepNesting_data();
    void deepNesting();
    void realStatuses_data();
    void realStatuses();
};

// Each row is rejected, yet the text around it would otherwise be valid; the leading and trailing
// blank rows show that nothing may come before the opening brace or after the closing one.
void TestJson::rejectsTextNotInBraces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("opening brace alone") << QByteArray("{");
    QTest::newRow("closing brace alone") << QByteArray("}");
    QTest::newRow("no braces") << QByteArray("\"a\":1");
    QTest::newRow("trailing blank") << QByteArray("{\"limit\":{\"track\":1}} ");
    QTest::newRow("leading blank") << QByteArray(" {\"a\":1}");
    QTest::newRow("array") << QByteArray("[{\"a\":1}]");
}

void TestJson::rejectsTextNotInBraces()
{
    QFETCH(QByteArray, text);
    CJsonDocument document;
    // Fills the tree first, so the test shows that a rejected text leaves the earlier pairs,
    // children and root name unchanged.
    QVERIFY(document.parse("{\"keep\":\"1\",\"c\":{\"d\":\"2\"}}"));
    const QStringList before = dump(document.root());

    QVERIFY(!document.parse(text.toStdString()));
    QCOMPARE(dump(document.root()), before);
    QCOMPARE(document.root()->name(), std::string("____root____"));
}

void TestJson::emptyObjectAndAppending()
{
    // An empty object still succeeds and leaves a named root with no pairs and no children.
    CJsonDocument document;
    QVERIFY(document.parse("{}"));
    QCOMPARE(document.root()->name(), std::string("____root____"));
    QVERIFY(document.root()->pairs().empty());
    QVERIFY(document.root()->children().empty());

    // parse does not clear: a second text adds to the first.
    QVERIFY(document.parse("{\"a\":1,\"u\":{\"n\":\"x\"}}"));
    // The second text is added to the first: `b=2` joins `a=1`, and `dump` lists both pairs before
    // the child `u`.
    QVERIFY(document.parse("{\"b\":2}"));
    QCOMPARE(dump(document.root()), (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("u{"),
                                                 QStringLiteral("u/n=x")}));
}

// The expected lines follow the order `dump` uses. Pairs keep their text order, escapes stay raw,
// duplicate keys are both kept, and malformed text still parses, keeping what was read before the
// fault.
void TestJson::tree_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lines");

    // Turns a list of C strings into the expected `QStringList` and adds the row.
    auto row = [](const char *name, const char *text, std::initializer_list<const char *> lines) {
        QStringList expected;
        for (const char *line : lines)
            expected << QString::fromLatin1(line);
        QTest::newRow(name) << QByteArray(text) << expected;
    };

    row("string last", R"({"a":1,"b":"x"})", {"a=1", "b=x"});
    row("number last", R"({"a":"x","n":12})", {"a=x", "n=12"});
    row("literals", R"({"t":true,"f":false,"z":null})", {"t=true", "f=false", "z=null"});
    row("number array last", R"({"a":[1,2]})", {"a=1,2"});
    row("empty and one-byte strings", R"({"e":"","q":"q","n":1})", {"e=", "q=q", "n=1"});
    row("empty key", R"({"":"v"})", {"=v"});
    row("nested last, string last", R"({"id":1,"user":{"name":"Ann","s":"x"}})",
        {"id=1", "user{", "user/name=Ann", "user/s=x"});
    row("nested last, number last", R"({"u":{"n":12}})", {"u{", "u/n=12"});
    row("nested in the middle", R"({"user":{"name":"Ann"},"after":"y"})", {"after=y", "user{", "user/name=Ann"});
    row("nested twice in the middle", R"({"a":{"b":{"c":"1"},"e":"3"},"d":"2"})",
        {"d=2", "a{", "a/e=3", "a/b{", "a/b/c=1"});
    row("empty nested object", R"({"a":{},"b":1})", {"b=1", "a{"});
    row("escapes stay raw", R"({"t":"a\"b\\\/c\n\u00e9","n":1})", {R"(t=a\"b\\\/c\n\u00e9)", "n=1"});
    row("braces in a string", R"({"text":"x{y}z","id":5})", {"text=x{y}z", "id=5"});
    row("opening brace in a string", R"({"text":"open {","id":5})", {"text=open {", "id=5"});
    row("closing braces in strings", R"({"text":"close }","u":{"n":"a}"},"id":5})",
        {"text=close }", "id=5", "u{", "u/n=a}"});
    row("string ends with a comma", R"({"text":"hi,","id":5})", {"text=hi,", "id=5"});
    row("comma and quote in a string", R"({"text":"a,\"b\":c","id":5})", {R"(text=a,\"b\":c)", "id=5"});
    row("smiley after braces", R"j({"text":"{x} :)","id":7})j", {"text={x} :)", "id=7"});
    row("escaped backslash last", R"({"text":"dir\\","id":5})", {R"(text=dir\\)", "id=5"});
    row("brackets in a string", R"({"text":"[1,2]","id":5})", {"text=[1,2]", "id=5"});
    row("colon in a key", R"({"a:b":1,"c":2})", {"a:b=1", "c=2"});
    row("empty array", R"({"a":[],"n":1})", {"a=", "n=1"});
    row("number array in the middle", R"({"i":[0,22],"n":1})", {"i=0,22", "n=1"});
    row("nested number arrays", R"({"c":[[1,2],[3,4]],"n":1})", {"c=1,2,3,4", "n=1"});
    row("string array", R"({"s":["a,b","c"],"n":1})", {"s=a,b", "n=1"});
    row("string array with brackets", R"({"s":["]","[x\"]"],"n":1})", {"s=]", "n=1"});
    // Only the first object of an object array becomes the child `urls`; the second object is
    // dropped, and `n=1` is listed first because pairs come before children.
    row("object array", R"({"urls":[{"u":"x","i":[0,2]},{"u":"y"}],"n":1})", {"n=1", "urls{", "urls/u=x", "urls/i=0,2"});
    row("object array last", R"({"n":1,"urls":[{"u":"x"},{"u":"}{"}]})", {"n=1", "urls{", "urls/u=x"});
    row("object array in nested object", R"({"e":{"urls":[{"u":"x"}],"h":[]},"n":1})",
        {"n=1", "e{", "e/h=", "e/urls{", "e/urls/u=x"});
    // Blanks are bytes like any other: they stay in keys and values.
    row("blank before colon", R"({"a" :1})", {"a\"=1"});
    row("blank after colon", R"({"a": 1})", {"a= 1"});
    row("blank before comma", R"({"a":"x" ,"b":2})", {"a=x\"", "b=2"});
    // A comma followed by a blank does not end the value, so `a` takes the rest of the text, `1,
    // "b":2`, and no pair `b` is made.
    row("blank after comma", R"({"a":1, "b":2})", {"a=1, \"b\":2"});
    // Each text from here on is malformed, yet `parse` succeeds and keeps only the pairs and
    // children completed before the text ran out.
    row("text ends after colon", R"({"a":1,"b":})", {"a=1"});
    row("duplicate keys", R"({"a":"1","a":"2"})", {"a=1", "a=2"});
    row("unterminated string", R"({"a":"x})", {"a="});
    row("unterminated nested object", R"({"a":{"b":1})", {"a{", "a/b=1"});
    row("unterminated array", R"({"a":[1,2})", {"a=1,2"});
}

// Every row must parse successfully and keep the fixed root name, and then the tree must match
// line for line.
void TestJson::tree()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lines);
    CJsonDocument document;
    QVERIFY(document.parse(text.toStdString()));
    QCOMPARE(document.root()->name(), std::string("____root____"));
    QCOMPARE(dump(document.root()), lines);
}

// With duplicate keys, `value` gives the first one; keys match by exact case; an absent key gives
// an empty string rather than failing.
void TestJson::lookup()
{
    CJsonDocument document;
    QVERIFY(document.parse(R"({"a":"first","a":"second","x":{"user":{"name":"deep"}},"user":{"name":"n"}})"));
    CJsonNode *root = document.root();
    QCOMPARE(root->value("a"), std::string("first"));
    QCOMPARE(root->value("missing"), std::string());
    QCOMPARE(root->value("A"), std::string());

    CNode *user = root->findChild("user");
    QVERIFY(user);
    // `findChild` searches only direct children and sets the child's parent to the node it was
    // added to.
    QCOMPARE(user->parent(), root);
    QCOMPARE(static_cast<CJsonNode *>(user)->value("name"), std::string("n"));
    QVERIFY(!root->findChild("name"));

    // Only direct children are searched.
    CJsonDocument nestedOnly;
    QVERIFY(nestedOnly.parse(R"({"x":{"user":{"name":"deep"}}})"));
    QVERIFY(!nestedOnly.root()->findChild("user"));
    QVERIFY(nestedOnly.root()->findChild("x")->findChild("user"));
}

// `rawText` is the `text` member as the reader stores it, escapes included. The rows hold braces,
// brackets, commas, colons and quotes inside strings, plus nested objects and arrays of objects.
void TestJson::statusLikeObjects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("rawText");

    QTest::newRow("service status")
        << QByteArray(
               R"({"created_at":"Wed Aug 27 13:08:45 +0000 2008","id":882281424,"id_str":"882281424",)"
               R"("text":"RT @b: {curly} \"quoted\", x:y caf\u00e9 http:\/\/t.co\/x","source":"\u003ca href=\"http:\/\/x.example\/\" rel=\"nofollow\"\u003eApp\u003c\/a\u003e",)"
               R"("truncated":false,"in_reply_to_status_id":null,"user":{"id":1,"name":"Ann \"A\" {B}, [C]",)"
               R"("screen_name":"ann","profile_image_url":"http:\/\/a0.twimg.com\/p.png","entities":{"url":{"urls":[{"url":"http:\/\/a.example","expanded_url":null,"indices":[0,22]}]},"description":{"urls":[]}},"protected":false,"followers_count":263063},)"
               R"("geo":null,"coordinates":{"type":"Point","coordinates":[-122.4,37.7]},)"
               R"("retweeted_status":{"created_at":"Tue Aug 26 10:00:00 +0000 2008","text":"original, ","user":{"name":"Bob","screen_name":"b","profile_image_url":"http:\/\/a0.twimg.com\/b.png"},"retweet_count":3},)"
               R"("entities":{"hashtags":[{"text":"tag","indices":[1,4]}],"urls":[],"user_mentions":[{"screen_name":"b","name":"Bob","id":2,"indices":[3,5]},{"screen_name":"c","name":"C","id":3,"indices":[6,8]}]},)"
               R"("favorited":false,"lang":"en"})")
        << QByteArray(R"(RT @b: {curly} \"quoted\", x:y caf\u00e9 http:\/\/t.co\/x)");
    QTest::newRow("text of separators")
        << QByteArray(R"({"text":"{[\",:]}\\\",","user":{"name":"n,","screen_name":"s:","profile_image_url":"}"},"created_at":"c"})")
        << QByteArray(R"({[\",:]}\\\",)");
    QTest::newRow("raw HTML source, no escapes")
        << QByteArray(R"({"text":"a","source":"<a href=\"http://x.example/\" rel=\"nofollow\">iTweet</a>","user":{"name":"n","url":null},"truncated":false})")
        << QByteArray("a");
}

void TestJson::statusLikeObjects()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, rawText);
    // Without this check, a text Qt rejects would compare against an empty object and find no
    // difference.
    QVERIFY(!QJsonDocument::fromJson(text).isNull());

    CJsonDocument document;
    QVERIFY(document.parse(text.toStdString()));
    QCOMPARE(document.root()->value("text"), rawText.toStdString());
    QCOMPARE(differencesFromQt(document, text), QStringList());
}

void TestJson::clearEmptiesTheTree()
{
    CJsonDocument document;
    QVERIFY(document.parse(R"({"a":1,"u":{"n":"x","e":{"urls":[{"u":"y"}]}},"r":{"user":{"n":"z"}}})"));
    CNode *root = document.root();
    // Clearing through the base class must also empty the name and parent, not only pairs and
    // children.
    root->clear(); // as the stream parser does, through the base class

    QCOMPARE(root->name(), std::string());
    QVERIFY(document.root()->pairs().empty());
    QVERIFY(root->children().empty());
    QVERIFY(!root->parent());

    // The same root object is filled again after the clear; `root` still points to it, and
    // `dump(root)` shows only the new pairs and child.
    QVERIFY(document.parse(R"({"b":"2","user":{"name":"m"}})"));
    QCOMPARE(dump(root), (QStringList{QStringLiteral("b=2"), QStringLiteral("user{"), QStringLiteral("user/name=m")}));
}

namespace {
// Records when it is cleared and when it is deleted.
class RecordingNode : public CKeyValueNode
{
public:
    // Writes `clear X` and `delete X` into a list shared by all nodes; the list is not owned and
    // must outlive every node. The one pair gives `clear` something to empty.
    RecordingNode(const char *tag, QStringList *log)
        : m_tag(QString::fromLatin1(tag))
        , m_log(log)
    {
        setName(tag);
        addPair("k", "v");
    }
    ~RecordingNode() override { *m_log << QStringLiteral("delete ") + m_tag; }
    void clear() override
    {
        *m_log << QStringLiteral("clear ") + m_tag;
        CKeyValueNode::clear();
    }

private:
    QString m_tag;
    QStringList *m_log;
};

// Keeps only the deletion entries, in the order they happened.
QStringList deletions(const QStringList &log)
{
    return log.filter(QStringLiteral("delete "));
}
} // namespace

void TestJson::childrenDeletedLastFirst()
{
    // `B`, added after `A`, goes first. `A`'s own children go last-added first and before `A`
    // itself, because clearing `A` deletes them before `A` is deleted.
    const QStringList order{QStringLiteral("delete B"), QStringLiteral("delete A2"), QStringLiteral("delete A1"),
                            QStringLiteral("delete A")};
    // The same order is required whether `top` is cleared explicitly or goes out of scope. The
    // nodes created with `new` are deleted by their parent, as the log's deletion entries show.
    for (const bool byDestructor : {false, true}) {
        QStringList log;
        {
            CKeyValueNode top;
            top.setName("top");
            auto *a = new RecordingNode("A", &log);
            top.addChild(a);
            top.addChild(new RecordingNode("B", &log));
            a->addChild(new RecordingNode("A1", &log));
            a->addChild(new RecordingNode("A2", &log));
            QCOMPARE(a->parent(), &top);
            if (!byDestructor) {
                top.clear();
                QVERIFY(top.children().empty());
                QCOMPARE(top.name(), std::string());
            }
        }
        QCOMPARE(deletions(log), order);
        // Each child is cleared before it is deleted.
        for (const QString &tag : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A1"), QStringLiteral("A2")}) {
            const qsizetype cleared = log.indexOf(QStringLiteral("clear ") + tag);
            QVERIFY(cleared >= 0);
            QVERIFY(cleared < log.indexOf(QStringLiteral("delete ") + tag));
        }
    }
}

// `depth` is how many `a` children lead down from the root, `innermost` is the dump of the deepest
// node, and `rootZ` is the root's `z` value.
void TestJson::deepNesting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("innermost");
    QTest::addColumn<QByteArray>("rootZ");

    // With 100000 levels, the closing `,"z":2` of the closed rows is back at the root. In the
    // unclosed row it sits in the innermost object, so the root has no `z`.
    const int levels = 100000;
    QTest::newRow("objects in objects") << "{" + repeated(R"("a":{)", levels) + R"("v":1)" + repeated("}", levels)
                                               + R"(,"z":2})"
                                        << levels << QStringList{QStringLiteral("v=1")} << QByteArray("2");
    QTest::newRow("objects never closed") << "{" + repeated(R"("a":{)", levels) + R"("v":1,"z":2})" << levels
                                          << QStringList{QStringLiteral("v=1"), QStringLiteral("z=2")}
                                          << QByteArray();
    // Each array holds one object, which the reader makes the child `a`, so this row reaches the
    // same depth as plain nesting.
    QTest::newRow("objects in arrays") << "{" + repeated(R"("a":[{)", levels) + R"("v":1)" + repeated("}]", levels)
                                              + R"(,"z":2})"
                                       << levels << QStringList{QStringLiteral("v=1")} << QByteArray("2");
    // Braces where a key belongs are key bytes: nothing nests, and no ':' makes no pair.
    QTest::newRow("bare braces") << "{" + repeated("{", levels) + repeated("}", levels) + "}" << 0 << QStringList()
                                 << QByteArray();
}

void TestJson::deepNesting()
{
    QFETCH(QByteArray, text);
    QFETCH(int, depth);
    QFETCH(QStringList, innermost);
    QFETCH(QByteArray, rootZ);

    CJsonDocument document;
    QVERIFY(document.parse(text.toStdString()));
    const CNode *node = document.root();
    int reached = 0;
    // Walks down iteratively and dumps only the innermost node, so the test itself never recurses
    // through the 100000 levels.
    while (const CNode *child = node->findChild("a")) {
        node = child;
        ++reached;
    }
    QCOMPARE(reached, depth);
    QCOMPARE(dump(node), innermost);
    // An empty `rootZ` expects no `z` at the root, since `value` gives an empty string for a
    // missing key.
    QCOMPARE(document.root()->value("z"), rootZ.toStdString());

    // Clearing and reading again work after the deep tree.
    document.root()->clear();
    QVERIFY(document.parse(R"({"after":"yes"})"));
    QCOMPARE(dump(document.root()), QStringList{QStringLiteral("after=yes")});
}

// Each row names a file of one status per line and how many of its lines are statuses.
void TestJson::realStatuses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("statuses");
    // A skip here, not an empty table: QtTest aborts a test whose table has no rows.
    if (const QString absent = TestSupport::sharedDataAbsence(); !absent.isEmpty())
        QSKIP(qPrintable(absent));
    QTest::newRow("tweetstream") << QStringLiteral("tweetstream-statuses.jsonl") << 20;
    QTest::newRow("twitter4j") << QStringLiteral("twitter4j-streamingapi-testcase.txt") << 3;
}

void TestJson::realStatuses()
{
    QFETCH(QString, file);
    QFETCH(int, statuses);

    QFile input(TestSupport::sharedDataPath(file));
    QVERIFY2(input.open(QIODevice::ReadOnly), qPrintable(input.fileName()));
    // Splitting on newlines leaves an empty last line after a final newline. That line parses to
    // an empty object and is skipped like any other line without a `user` object.
    const QList<QByteArray> lines = input.readAll().split('\n');

    CJsonDocument document;
    int seen = 0;
    for (const QByteArray &line : lines) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Only lines whose `user` member is an object count; the checks after this one make sure
        // each counted line has the string members that are looked up.
        if (!object.value(QLatin1String("user")).isObject())
            continue;
        ++seen;
        for (const char *member : {"created_at", "text"})
            QVERIFY(object.value(QLatin1String(member)).isString());
        for (const char *member : {"name", "screen_name", "profile_image_url"})
            QVERIFY(object.value(QLatin1String("user")).toObject().value(QLatin1String(member)).isString());

        // `parse` adds to the tree, so the root is cleared after each line and each comparison
        // sees that line alone.
        QVERIFY(document.parse(line.toStdString()));
        QVERIFY(document.root()->findChild("user"));
        // Every member, nested objects included, against Qt's own reader.
        QCOMPARE(differencesFromQt(document, line), QStringList());
        document.root()->clear();
    }
    // The count must match exactly, so a file that gained or lost status lines fails the test.
    QCOMPARE(seen, statuses);
}

TRESSOLY_TEST_MAIN(TestJson)
#include "tst_json.moc"
