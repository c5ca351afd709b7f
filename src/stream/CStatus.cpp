/*
 * Stores the five fields of a status by copying each given byte string unchanged, with no check or
 * conversion.
 */
#include "stream/CStatus.h"

void CStatus::setName(const std::string &name)
{
    m_name = name;
}

void CStatus::setScreenName(const std::string &screenName)
{
    m_screenName = screenName;
}

void CStatus::setText(const std::string &text)
{
    m_text = text;
}

void CStatus::setProfileImageUrl(const std::string &profileImageUrl)
{
    m_profileImageUrl = profileImageUrl;
}

void CStatus::setCreatedAt(const std::string &createdAt)
{
    m_createdAt = createdAt;
}

bool CStatus::isComplete() const
{
    // A field holding only blanks still counts as present; only a zero-length one fails.
    return !m_name.empty() && !m_screenName.empty() && !m_text.empty() && !m_profileImageUrl.empty()
        && !m_createdAt.empty();
}
