#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Date and time texts as Jet reads them: month first (12/31/2001), with or
// without a time, with or without am/pm; also the ISO form the databases store.
namespace ado::jet {

struct DateParts {
    int year = 1899, month = 12, day = 30;   // Jet's day zero when only a time is given
    int hour = 0, minute = 0, second = 0;
    bool hasDate = false;
    bool hasTime = false;
};

// Parses the text between the # of a literal, or a stored date text.
std::optional<DateParts> parseDateText(QStringView text);

// 'YYYY-MM-DD HH:MM:SS', or 'HH:MM:SS' for a time without a date.
QString isoText(const DateParts& d);

// OLE-style serial: whole days since 1899-12-30, the fraction is the time.
std::optional<DateParts> fromSerial(double serial);

// Day of the week, 0 for Sunday.
int dayOfWeek(const DateParts& d);

} // namespace ado::jet
