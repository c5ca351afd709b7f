#include "kvt/data/CJsonDocument.h"

#include <cstring>

namespace KVT::Data::Json {

namespace {

// Index of the quote that closes the string opened at open, or the length of
// the text when it stays open. A quote behind an odd run of backslashes is text.
std::size_t stringEnd(std::string_view text, std::size_t open)
{
    const char *data = text.data();
    const std::size_t n = text.size();
    std::size_t p = open + 1;
    while (p < n) {
        const void *hit = std::memchr(data + p, '"', n - p);
        if (!hit)
            return n;
        const std::size_t quote = static_cast<std::size_t>(static_cast<const char *>(hit) - data);
        std::size_t run = quote;
        while (run > open + 1 && data[run - 1] == '\\')
            --run;
        if (((quote - run) & 1u) == 0)
            return quote;
        p = quote + 1;
    }
    return n;
}

std::size_t behindString(std::string_view text, std::size_t open)
{
    const std::size_t close = stringEnd(text, open);
    return close < text.size() ? close + 1 : close;
}

// From a position inside an array: the index of its closing ']', or of a '}'
// that closes the enclosing object first, or the length of the text.
std::size_t arrayEnd(std::string_view text, std::size_t p)
{
    const char *data = text.data();
    const std::size_t n = text.size();
    std::size_t depth = 0;
    while (p < n) {
        const char c = data[p];
        if (c == '"') {
            p = behindString(text, p);
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return p;
            --depth;
        }
        ++p;
    }
    return n;
}

// Arrays of arrays read as all their elements joined; the inner brackets go.
void dropBrackets(std::string_view content, std::string &out)
{
    out.reserve(content.size());
    std::size_t p = 0;
    while (p < content.size()) {
        const char c = content[p];
        if (c == '"') {
            const std::size_t next = behindString(content, p);
            out.append(content.substr(p, next - p));
            p = next;
            continue;
        }
        if (c != '[' && c != ']')
            out.push_back(c);
        ++p;
    }
}

// The key between its quotes; two bytes or fewer make an empty key.
std::string_view unquotedKey(std::string_view raw)
{
    return raw.size() <= 2 ? std::string_view() : raw.substr(1, raw.size() - 2);
}

// The bytes that can change the state of the scan in value mode.
struct Structural
{
    bool table[256] = {};
    constexpr Structural()
    {
        for (const char c : {'"', '{', '[', ',', '}'})
            table[static_cast<unsigned char>(c)] = true;
    }
};
constexpr Structural structural;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

CJsonDocument::~CJsonDocument()
{
    m_root.clear();
}

CJsonNode *CJsonDocument::root()
{
    return &m_root;
}

bool CJsonDocument::parse(const std::string &text)
{
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return false;
    static const std::string rootName("____root____");
    parseObject(&m_root, rootName, std::string_view(text).substr(1, text.size() - 2));
    return true;
}

// One pass over the text, slicing keys and values straight out of it. Nested
// objects are followed with an explicit stack instead of recursion, so the
// depth of the input is bounded by memory only, never by the call stack (the
// node tree tears itself down without recursion as well).
void CJsonDocument::parseObject(CJsonNode *node, const std::string &name, std::string_view text)
{
    node->setName(name);

    const char *data = text.data();
    const std::size_t n = text.size();

    m_stack.clear();
    m_pending.clear();
    m_flattened.clear();
    m_stack.push_back(Frame{node, 0, false});
    CJsonNode *current = node;

    bool valueMode = false;
    std::size_t keyStart = 0;
    std::size_t valueStart = 0;
    std::string_view key;
    bool haveArray = false;
    std::string_view arrayValue;

    auto endMember = [&](std::size_t end) {
        std::string_view value;
        if (haveArray) {
            value = arrayValue;
        } else {
            value = text.substr(valueStart, end - valueStart);
            if (!value.empty() && value.front() == '"')
                value = value.size() <= 2 ? std::string_view() : value.substr(1, value.size() - 2);
        }
        m_pending.push_back(CJsonNode::Slice{key, value});
        valueMode = false;
    };

    auto openChild = [&](std::size_t inside, bool fromArray) {
        auto *child = new CJsonNode;
        child->setName(std::string(key));
        current->addChild(child);
        m_stack.push_back(Frame{child, m_pending.size(), fromArray});
        current = child;
        valueMode = false;
        keyStart = inside;
    };

    // p is at the '}' of a nested object; gives the position to go on at.
    auto closeChild = [&](std::size_t p) {
        const bool fromArray = m_stack.back().fromArray;
        addPendingPairs(m_stack.back());
        m_stack.pop_back();
        current = m_stack.back().node;
        ++p;
        if (fromArray) {
            // Only the first object of an array is read.
            const std::size_t end = arrayEnd(text, p);
            p = (end < n && data[end] == ']') ? end + 1 : end;
        }
        if (p < n && data[p] == ',')
            ++p;
        valueMode = false;
        keyStart = p;
        return p;
    };

    std::size_t p = 0;
    while (p < n) {
        const char c = data[p];
        if (!valueMode) {
            if (c == '"') {
                p = behindString(text, p);
                continue;
            }
            if (c == ':') {
                key = unquotedKey(text.substr(keyStart, p - keyStart));
                valueMode = true;
                valueStart = ++p;
                haveArray = false;
                continue;
            }
            if (c == '}' && m_stack.size() > 1) {
                p = closeChild(p);
                continue;
            }
            ++p;
            continue;
        }

        if (!structural.table[static_cast<unsigned char>(c)]) {
            // Numbers, literals and other plain bytes: run to the next byte that matters.
            do
                ++p;
            while (p < n && !structural.table[static_cast<unsigned char>(data[p])]);
            continue;
        }
        switch (c) {
        case '"':
            p = behindString(text, p);
            continue;
        case '{':
            openChild(p + 1, false);
            ++p;
            continue;
        case '[': {
            std::size_t first = p + 1;
            while (first < n && isBlank(data[first]))
                ++first;
            if (first < n && data[first] == '{') {
                openChild(first + 1, true);
                p = first + 1;
                continue;
            }
            std::size_t end;
            if (first < n && data[first] == '"') {
                // An array of strings reads as its first string.
                const std::size_t close = stringEnd(text, first);
                arrayValue = text.substr(first + 1, close - first - 1);
                end = arrayEnd(text, close < n ? close + 1 : close);
            } else {
                end = arrayEnd(text, p + 1);
                arrayValue = text.substr(p + 1, end - p - 1);
                if (arrayValue.find_first_of("[]") != std::string_view::npos) {
                    dropBrackets(arrayValue, m_flattened.emplace_back());
                    arrayValue = m_flattened.back();
                }
            }
            haveArray = true;
            p = (end < n && data[end] == ']') ? end + 1 : end;
            continue;
        }
        case ',':
            if (p + 1 < n && data[p + 1] == '"') {
                endMember(p);
                keyStart = p + 1;
            }
            ++p;
            continue;
        case '}':
            if (m_stack.size() > 1) {
                if (p > valueStart || haveArray)
                    endMember(p);
                p = closeChild(p);
                continue;
            }
            break;
        default:
            break;
        }
        ++p;
    }
    // A text that ends right after a ':' adds nothing for that key.
    if (valueMode && (n > valueStart || haveArray))
        endMember(n);
    // Objects left open at the end of the text keep what they read.
    while (!m_stack.empty()) {
        addPendingPairs(m_stack.back());
        m_stack.pop_back();
    }
}

void CJsonDocument::addPendingPairs(const Frame &frame)
{
    const auto first = m_pending.begin() + static_cast<std::ptrdiff_t>(frame.firstPending);
    frame.node->addSlicedPairs(first, m_pending.end());
    m_pending.erase(first, m_pending.end());
}

} // namespace KVT::Data::Json
