#pragma once

#include <QString>

namespace TestSupport {
// A file of the test certificates made at build time (ca.pem, server.pem, ...).
QString certPath(const QString &name);
// A file of the real stream data kept beside the project in shared/data.
QString sharedDataPath(const QString &name);
// Empty where that folder is present; otherwise why the cases reading it skip,
// naming the folder. A clone on its own has no such folder.
QString sharedDataAbsence();
// Adds the test authority to the default TLS configuration, as a build with an
// extra trusted authority does; no SSL error is ever ignored instead.
void trustTestAuthority();
// Sets the process's time zone (a TZ value such as "UTC") and makes the C
// library read it again, so local-time conversions follow at once.
void setZone(const char *zone);
// The application's font at `points` points, of the same family.
void useFontSize(int points);
// A font small enough that the forms' own geometry holds every text, so a test
// of that geometry does not depend on the machine's fonts (tst_forms covers those).
void useSmallFont();
} // namespace TestSupport
