/*
 * A value type holding five byte strings, copyable with the default members; getters hand out
 * const references and setters replace a field whole.
 */
#pragma once

#include <string>

// One status of the stream as raw byte strings; complete when no field is empty.
class CStatus
{
public:
    CStatus() = default;

    // Each returned reference lasts only while this status lives and the field is not set again.
    const std::string &name() const { return m_name; }
    const std::string &screenName() const { return m_screenName; }
    const std::string &text() const { return m_text; }
    const std::string &profileImageUrl() const { return m_profileImageUrl; }
    const std::string &createdAt() const { return m_createdAt; }

    void setName(const std::string &name);
    void setScreenName(const std::string &screenName);
    void setText(const std::string &text);
    void setProfileImageUrl(const std::string &profileImageUrl);
    void setCreatedAt(const std::string &createdAt);

    bool isComplete() const;

private:
    std::string m_name;
    std::string m_screenName;
    std::string m_text;
    std::string m_profileImageUrl;
    std::string m_createdAt;
};
