#pragma once

#include "kvt/data/CJsonDocument.h"
#include "stream/CStatus.h"
#include "stream/CStatusUtil.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace KVT::Data::Base {
class CKeyValueNode;
}

// Cuts the stream into CRLF-terminated lines and turns each status line into a CStatus.
class CStreamParser : public CStatusUtil
{
public:
    // A partial line longer than this is dropped up to its CRLF: no line the
    // service sends comes near it, and a peer that never sends a CRLF cannot
    // make the carried tail grow without end.
    static constexpr std::size_t maxCarriedTail = std::size_t(1) << 20;

    CStreamParser() = default;

    // The complete statuses whose lines end in this chunk, in stream order.
    std::vector<CStatus> parse(const std::string &chunk);

private:
    void readLine(std::string_view line, std::vector<CStatus> &result);

    // Bytes after the last CRLF, waiting for the rest of their line.
    std::string m_leftover;
    // Set while the rest of a dropped over-long line is still to come.
    bool m_dropping = false;
    KVT::Data::Json::CJsonDocument m_json;
    KVT::Data::Json::CJsonNode *m_root = nullptr;
    const KVT::Data::Base::CKeyValueNode *m_user = nullptr;
    bool m_parsed = false;
    CStatus m_current;
    // The line being read; reused so a line costs no fresh allocation.
    std::string m_line;
};
