#include "util/CTimeUtil.h"

#include "util/CConvert.h"
#include "util/CStringTokenizer.h"

#include <ctime>
#include <limits>

int CTimeUtil::now() const
{
    return static_cast<int>(std::time(nullptr));
}

int CTimeUtil::makeTime(int day, int month, int year, int hour, int minute, int second) const
{
    // Such a year or month cannot be put into the fields without overflow, and lies far
    // outside what an int of seconds holds.
    if (year < std::numeric_limits<int>::min() + 1900 || month == std::numeric_limits<int>::min())
        return -1;
    const std::time_t current = std::time(nullptr);
    std::tm fields{};
    localtime_r(&current, &fields);
    fields.tm_sec = second;
    fields.tm_min = minute;
    fields.tm_hour = hour;
    fields.tm_mday = day;
    fields.tm_mon = month - 1;
    fields.tm_year = year - 1900;
    fields.tm_wday = 0;
    fields.tm_yday = 0;
    // Always local standard time, never left for the library to guess.
    fields.tm_isdst = 0;
    const std::time_t made = std::mktime(&fields);
    // A moment beyond 32 bits would wrap to a plausible wrong time: answer as
    // mktime does for one it cannot represent.
    if (made < std::numeric_limits<int>::min() || made > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(made);
}

int CTimeUtil::makeTime(const std::string &day, const std::string &month, const std::string &year,
                        const std::string &clock) const
{
    const CConvert convert;
    CStringTokenizer fields;
    fields.setDelimiter(":");
    fields.setText(clock);

    const int monthNumber = convert.isNumeric(month) ? convert.toInt(month) : monthFromName(month);
    // token() gives "" for a missing field, which reads as 0.
    return makeTime(convert.toInt(day), monthNumber, convert.toInt(year), convert.toInt(fields.token(0)),
                    convert.toInt(fields.token(1)), convert.toInt(fields.token(2)));
}

int CTimeUtil::monthFromName(const std::string &name) const
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov"};
    for (int i = 0; i < 11; ++i) {
        if (name == names[i])
            return i + 1;
    }
    return 12;
}

QString CTimeUtil::formatDuration(std::uint32_t seconds) const
{
    struct Unit
    {
        std::uint32_t length;
        char suffix;
    };
    static const Unit units[] = {{604800, 'w'}, {86400, 'd'}, {3600, 'h'}, {60, 'm'}, {1, 's'}};

    QString result;
    std::uint32_t rest = seconds;
    for (const Unit &unit : units) {
        const std::uint32_t amount = rest / unit.length;
        rest %= unit.length;
        if (amount != 0) {
            result += QString::number(amount);
            result += QLatin1Char(unit.suffix);
            result += QLatin1Char(' ');
        }
    }
    result.chop(1);
    return result;
}
