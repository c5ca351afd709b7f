#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace BenchSupport {

// One data set of status lines, each without its line end.
struct Lines
{
    QString name;
    std::vector<std::string> lines;
    std::size_t bytes = 0;
};

// The real statuses kept beside the project (../shared/data).
const Lines &realStatuses();
// Whether that folder is here; where it is not, prints a note naming it, so the
// rows on the real statuses are left out and the rest still run.
bool haveRealStatuses();
// Statuses in the service's wire form (\u escapes, "\/"), made by the
// project's own factory from a fixed seed and start time.
const Lines &wireStatuses();

// The lines as the service sends them: an answer head, then each line with CR LF.
std::string stream(const Lines &lines, int copies);
// The stream cut into chunks of this size, as a socket hands them over.
std::vector<std::string> chunks(const std::string &stream, std::size_t size);

// Resident memory of this process, in bytes.
std::size_t residentBytes();

// A fresh HOME for the program's data folder, set before the application
// object exists, and the offscreen platform unless one is chosen.
void prepareEnvironment();

} // namespace BenchSupport
