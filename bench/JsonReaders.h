/*
 * Puts five JSON parsers behind one shape: read(line, Five&) parses one status line and copies the
 * same five strings into a Five, so one benchmark template can drive each reader unchanged. The
 * own, Qt and RapidJSON readers take std::string lines. The two simdjson readers take
 * padded_string lines, which paddedLines prepares once. Each reader keeps its parser or buffers as
 * members, so one instance serves a whole data set. read returns false on a parse failure and, in
 * most readers, on a missing user object.
 */
#pragma once

// The JSON readers compared by the benchmarks: each reads one status line and
// takes the five members the stream parser takes (created_at and text of the
// status, name, screen_name and profile_image_url of its user) as byte strings.

#include "kvt/data/CJsonDocument.h"
#include "kvt/data/CKeyValueNode.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <rapidjson/document.h>
#include <simdjson.h>

#include <string>
#include <string_view>
#include <vector>

// total() sums the five lengths, giving the benchmark one number that depends on every copied
// string.
struct Five
{
    std::string createdAt, text, name, screenName, imageUrl;
    std::size_t total() const
    {
        return createdAt.size() + text.size() + name.size() + screenName.size() + imageUrl.size();
    }
};

class OwnReader
{
public:
    bool read(const std::string &line, Five &out)
    {
        // Static keys are built once, so no call constructs std::strings for the lookups.
        static const std::string user = "user", createdAt = "created_at", text = "text", name = "name",
                                 screenName = "screen_name", imageUrl = "profile_image_url";
        // One document is reused for every line. root->clear() at the end empties it for the next
        // line, on failure as well.
        const bool ok = json.parse(line);
        auto *root = json.root();
        // dynamic_cast yields null when user is absent or is not a key-value node, and read then
        // reports failure.
        const auto *u = dynamic_cast<const KVT::Data::Base::CKeyValueNode *>(root->findChild(user));
        if (ok && u) {
            out.createdAt = root->value(createdAt);
            out.text = root->value(text);
            out.name = u->value(name);
            out.screenName = u->value(screenName);
            out.imageUrl = u->value(imageUrl);
        }
        root->clear();
        return ok && u;
    }

private:
    KVT::Data::Json::CJsonDocument json;
};

class QtReader
{
public:
    bool read(const std::string &line, Five &out)
    {
        // fromRawData wraps the line's bytes without a copy; line outlives this call.
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())));
        if (!doc.isObject())
            return false;
        const QJsonObject root = doc.object();
        // A missing or non-object user becomes an empty QJsonObject, so its three members read as
        // empty strings and read still returns true.
        const QJsonObject user = root.value(QLatin1String("user")).toObject();
        // Each value passes through QString (UTF-16) and back to UTF-8; that round trip is part of
        // this reader's cost.
        out.createdAt = root.value(QLatin1String("created_at")).toString().toStdString();
        out.text = root.value(QLatin1String("text")).toString().toStdString();
        out.name = user.value(QLatin1String("name")).toString().toStdString();
        out.screenName = user.value(QLatin1String("screen_name")).toString().toStdString();
        out.imageUrl = user.value(QLatin1String("profile_image_url")).toString().toStdString();
        return true;
    }
};

class RapidReader
{
public:
    bool read(const std::string &line, Five &out)
    {
        // RapidJSON's fastest DOM use: pool allocators over fixed buffers, reset per line.
        valueAllocator.Clear();
        // Clearing both pools rewinds them to their fixed buffers, so each line parses into the
        // same memory. The 4096 passed below is the initial parse-stack capacity, taken from
        // stackAllocator.
        stackAllocator.Clear();
        Document doc(&valueAllocator, 4096, &stackAllocator);
        doc.Parse(line.data(), line.size());
        if (doc.HasParseError() || !doc.IsObject())
            return false;
        // Found once; its value serves the three user members.
        const auto userIt = doc.FindMember("user");
        if (userIt == doc.MemberEnd() || !userIt->value.IsObject())
            return false;
        take(doc, "created_at", out.createdAt);
        take(doc, "text", out.text);
        take(userIt->value, "name", out.name);
        take(userIt->value, "screen_name", out.screenName);
        take(userIt->value, "profile_image_url", out.imageUrl);
        return true;
    }

private:
    using Allocator = rapidjson::MemoryPoolAllocator<>;
    using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Allocator, Allocator>;

    template <typename V>
    static void take(const V &object, const char *key, std::string &out)
    {
        // A missing key or a non-string value such as null clears out, so no value from the
        // previous line remains.
        const auto it = object.FindMember(key);
        if (it != object.MemberEnd() && it->value.IsString())
            out.assign(it->value.GetString(), it->value.GetStringLength());
        else
            out.clear();
    }

    // The buffers are held inline: 256 KiB for values and 16 KiB for the stack, making a reader
    // about 272 KiB.
    char valueBuffer[1 << 18];
    char stackBuffer[1 << 14];
    // Declared after the buffers, so they are initialised after them in member order and take
    // their addresses and sizes.
    Allocator valueAllocator{valueBuffer, sizeof valueBuffer};
    Allocator stackAllocator{stackBuffer, sizeof stackBuffer};
};

// simdjson needs padding behind the text; the lines are copied into padded
// buffers once, before the timing.
inline std::vector<simdjson::padded_string> paddedLines(const std::vector<std::string> &lines)
{
    // Each padded_string copies its line into a buffer with simdjson's required padding behind it.
    std::vector<simdjson::padded_string> out;
    for (const std::string &line : lines)
        out.emplace_back(line);
    return out;
}

class SimdDomReader
{
public:
    bool read(const simdjson::padded_string &line, Five &out)
    {
        simdjson::dom::element doc;
        // get returns an error code, where non-zero means failure. doc points into the parser's
        // memory and is valid until this parser parses again.
        if (parser.parse(line).get(doc))
            return false;
        simdjson::dom::object user;
        // Fails when user is absent or not an object.
        if (doc["user"].get(user))
            return false;
        take(doc["created_at"], out.createdAt);
        take(doc["text"], out.text);
        take(user["name"], out.name);
        take(user["screen_name"], out.screenName);
        take(user["profile_image_url"], out.imageUrl);
        return true;
    }

private:
    static void take(simdjson::simdjson_result<simdjson::dom::element> value, std::string &out)
    {
        std::string_view s;
        // A missing field or a non-string value gives an error, and out is cleared.
        if (value.get_string().get(s))
            out.clear();
        else
            out.assign(s);
    }

    // Kept across calls, so its internal buffers are reused from line to line.
    simdjson::dom::parser parser;
};

class SimdOnDemandReader
{
public:
    bool read(const simdjson::padded_string &line, Five &out)
    {
        simdjson::ondemand::document doc;
        // On-Demand reads values only as fields are reached, not up front. doc and its values
        // refer to line and to the parser, so both must live until the last take.
        if (parser.iterate(line).get(doc))
            return false;
        simdjson::ondemand::object root;
        if (doc.get_object().get(root))
            return false;
        // Members are looked up in the order the service writes them.
        take(root.find_field_unordered("created_at"), out.createdAt);
        take(root.find_field_unordered("text"), out.text);
        simdjson::ondemand::object user;
        // user is written after text, so a forward search finds it. Because the lookup is
        // unordered, another member order still succeeds, only with more scanning.
        if (root.find_field_unordered("user").get_object().get(user))
            return false;
        take(user.find_field_unordered("name"), out.name);
        take(user.find_field_unordered("screen_name"), out.screenName);
        take(user.find_field_unordered("profile_image_url"), out.imageUrl);
        return true;
    }

private:
    static void take(simdjson::simdjson_result<simdjson::ondemand::value> value, std::string &out)
    {
        std::string_view s;
        if (value.get_string().get(s))
            out.clear();
        else
            out.assign(s);
    }

    simdjson::ondemand::parser parser;
};
