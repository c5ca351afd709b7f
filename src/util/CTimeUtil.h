#pragma once

#include <QString>
#include <cstdint>
#include <string>

// Unix time helpers; calendar fields are read as local standard time.
class CTimeUtil
{
public:
    int now() const;
    // -1 for a moment mktime cannot represent, or one outside the 32 bits of an int.
    int makeTime(int day, int month, int year, int hour, int minute, int second) const;
    // A clock without three ":"-separated fields reads its missing fields as 0.
    int makeTime(const std::string &day, const std::string &month, const std::string &year,
                 const std::string &clock) const;
    int monthFromName(const std::string &name) const;
    QString formatDuration(std::uint32_t seconds) const;
};
