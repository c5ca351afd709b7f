#include "stream/CStreamParser.h"

#include "kvt/data/CKeyValueNode.h"

namespace {
const std::string userKey = "user";
const std::string createdAtKey = "created_at";
const std::string textKey = "text";
const std::string nameKey = "name";
const std::string screenNameKey = "screen_name";
const std::string profileImageUrlKey = "profile_image_url";
constexpr std::string_view lineEnd = "\r\n";
} // namespace

std::vector<CStatus> CStreamParser::parse(const std::string &chunk)
{
    std::vector<CStatus> result;

    // Only a carried tail is joined with the chunk; otherwise the chunk is read in place.
    const bool carried = !m_leftover.empty();
    std::string_view data;
    std::size_t scanFrom = 0;
    if (carried) {
        // The tail holds no CRLF, but its last byte may be the CR of one.
        scanFrom = m_leftover.size() - 1;
        m_leftover += chunk;
        data = m_leftover;
    } else {
        data = chunk;
    }

    std::size_t lineStart = 0;
    for (std::size_t end = data.find(lineEnd, scanFrom); end != std::string_view::npos;
         end = data.find(lineEnd, lineStart)) {
        if (m_dropping)
            m_dropping = false; // the end of a dropped line is no line of its own
        else
            readLine(data.substr(lineStart, end - lineStart), result);
        lineStart = end + lineEnd.size();
    }

    if (carried)
        m_leftover.erase(0, lineStart);
    else
        m_leftover.assign(data.substr(lineStart));

    if (m_leftover.size() > maxCarriedTail)
        m_dropping = true;
    if (m_dropping && !m_leftover.empty()) {
        // Nothing of a dropped line is kept but a final CR that may begin its CRLF.
        const bool endsInCr = m_leftover.back() == '\r';
        m_leftover.clear();
        if (endsInCr)
            m_leftover.push_back('\r');
    }
    return result;
}

void CStreamParser::readLine(std::string_view line, std::vector<CStatus> &result)
{
    if (line.size() < 2 || line[0] != '{' || line[1] != '"' || line.back() != '}')
        return;

    m_line.assign(line);
    m_parsed = m_json.parse(m_line);
    m_root = m_json.root();
    m_user = dynamic_cast<const KVT::Data::Base::CKeyValueNode *>(m_root->findChild(userKey));
    if (m_parsed && m_user) {
        m_current.setCreatedAt(m_root->value(createdAtKey));
        m_current.setText(m_root->value(textKey));
        m_current.setName(m_user->value(nameKey));
        m_current.setScreenName(m_user->value(screenNameKey));
        m_current.setProfileImageUrl(unescapeSlashes(m_user->value(profileImageUrlKey)));
        if (m_current.isComplete())
            result.push_back(m_current);
    }
    m_root->clear();
    m_user = nullptr;
}
