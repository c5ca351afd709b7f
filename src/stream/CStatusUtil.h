#pragma once

#include "util/CStringTokenizer.h"
#include "util/CTimeUtil.h"

#include <string>

class CStatus;

// Status text helpers shared by the parser and the display.
class CStatusUtil
{
public:
    // Every "\/" becomes "/"; a run of backslashes before a '/' goes whole.
    std::string unescapeSlashes(const std::string &text) const;
    // created_at ("Wed Aug 27 13:08:45 +0000 2008") to Unix seconds, its date and
    // clock read as local standard time; the offset field is not read.
    int timeFromCreatedAt(const std::string &createdAt);

private:
    CTimeUtil m_time;
    CStringTokenizer m_tokenizer;
};

// The Unix time of a status's created_at, with a CStatusUtil of its own.
int statusTime(const CStatus &status);

// A to Z lowered, every other byte (UTF-8, escapes) as it is: how the capture
// logs and the views compare a status's text with their tracks.
void lowerAscii(std::string &text);
