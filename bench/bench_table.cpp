// Reads Google Benchmark JSON results and prints one table: the median of
// each benchmark's repetitions, its counters, and the ratios of every
// reader to the program's own one in the same run.
//   bench_table result.json... [--ipb ipb.txt]

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Reads each results file named on the command line and, for every run name, keeps the median
// aggregate if there is one and otherwise the first plain run, turning it into a Row. Rows from
// all files are stably sorted by name and printed as a fixed-width table. Each "json/" row is
// compared with the "json/CJsonDocument/" row that has the same data-set suffix. After the table
// come a summary for each error-free "road/long-session" row and, if --ipb is given, that text
// file copied unchanged.
struct Row
{
    QString name;
    double time = 0; // seconds per iteration
    double bytesPerSecond = 0;
    // Holds every numeric key outside skipped, plus items_per_second stored as items_per_s; QMap
    // keeps them in key order, so they print alphabetically.
    QMap<QString, double> counters;
    QString error;
};

// Uses the largest unit in which the value is at least 1, so 0.00042 gives "420.000 us"; anything
// below 1e-6, zero included, is shown in ns with one decimal.
QString timeText(double seconds)
{
    if (seconds >= 1)
        return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
    if (seconds >= 1e-3)
        return QString::number(seconds * 1e3, 'f', 3) + QStringLiteral(" ms");
    if (seconds >= 1e-6)
        return QString::number(seconds * 1e6, 'f', 3) + QStringLiteral(" us");
    return QString::number(seconds * 1e9, 'f', 1) + QStringLiteral(" ns");
}

// Any other unit, including "s" or a missing one, is taken as seconds already.
double toSeconds(double value, const QString &unit)
{
    if (unit == QLatin1String("ns"))
        return value * 1e-9;
    if (unit == QLatin1String("us"))
        return value * 1e-6;
    if (unit == QLatin1String("ms"))
        return value * 1e-3;
    return value;
}

// Keys that are either read into Row fields or are run bookkeeping, so they never appear as
// counters.
const QStringList skipped = {QStringLiteral("name"),          QStringLiteral("family_index"),
                             QStringLiteral("per_family_instance_index"), QStringLiteral("run_name"),
                             QStringLiteral("run_type"),      QStringLiteral("repetitions"),
                             QStringLiteral("repetition_index"), QStringLiteral("threads"),
                             QStringLiteral("iterations"),    QStringLiteral("real_time"),
                             QStringLiteral("cpu_time"),      QStringLiteral("time_unit"),
                             QStringLiteral("aggregate_name"), QStringLiteral("aggregate_unit"),
                             QStringLiteral("label"),         QStringLiteral("bytes_per_second"),
                             QStringLiteral("items_per_second"), QStringLiteral("error_occurred"),
                             QStringLiteral("error_message")};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    QString ipbFile;
    // Only the first --ipb and the argument after it are taken out of the file list.
    const qsizetype ipbAt = files.indexOf(QStringLiteral("--ipb"));
    if (ipbAt >= 0 && ipbAt + 1 < files.size()) {
        ipbFile = files.at(ipbAt + 1);
        files.remove(ipbAt, 2);
    }

    QList<Row> rows;
    for (const QString &path : files) {
        QFile file(path);
        // One unreadable file stops the program with exit code 1 before anything is printed;
        // unparsable JSON just yields no rows.
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QJsonArray benchmarks = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("benchmarks")).toArray();
        // Medians where there are repetitions, the single run otherwise.
        QMap<QString, QJsonObject> chosen;
        QStringList order;
        // With three repetitions, the first iteration entry is chosen, and the later median
        // aggregate replaces it; the other iterations are ignored because a choice already exists.
        for (const QJsonValue &v : benchmarks) {
            const QJsonObject b = v.toObject();
            const QString runName = b.value(QStringLiteral("run_name")).toString();
            const bool aggregate = b.value(QStringLiteral("run_type")).toString() == QLatin1String("aggregate");
            if (!order.contains(runName))
                order << runName;
            if (aggregate) {
                if (b.value(QStringLiteral("aggregate_name")).toString() == QLatin1String("median"))
                    chosen[runName] = b;
            } else if (!chosen.contains(runName)) {
                chosen[runName] = b;
            }
        }
        for (const QString &runName : order) {
            const QJsonObject b = chosen.value(runName);
            Row row;
            row.name = runName;
            // Strips this fixed suffix so the name reads as it was registered.
            row.name.remove(QStringLiteral("/iterations:1/repeats:1/manual_time"));
            row.time = toSeconds(b.value(QStringLiteral("real_time")).toDouble(), b.value(QStringLiteral("time_unit")).toString());
            row.bytesPerSecond = b.value(QStringLiteral("bytes_per_second")).toDouble();
            if (b.value(QStringLiteral("error_occurred")).toBool())
                row.error = b.value(QStringLiteral("error_message")).toString();
            for (auto it = b.begin(); it != b.end(); ++it) {
                if (!skipped.contains(it.key()) && it.value().isDouble())
                    row.counters[it.key()] = it.value().toDouble();
            }
            if (b.contains(QStringLiteral("items_per_second")))
                row.counters[QStringLiteral("items_per_s")] = b.value(QStringLiteral("items_per_second")).toDouble();
            rows << row;
        }
    }

    // Stable, so rows with the same name from several files keep their file order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.name < b.name; });

    // The program's own reader of each data set, for the ratios.
    QMap<QString, double> ownJson;
    for (const Row &row : rows) {
        // section(…, 2) keeps everything from the third part on, so "json/CJsonDocument/wire" is
        // keyed "wire"; a later row with the same key overwrites an earlier one.
        if (row.name.startsWith(QLatin1String("json/CJsonDocument/")))
            ownJson[row.name.section(QLatin1Char('/'), 2)] = row.time;
    }

    QTextStream out(stdout);
    out << QStringLiteral("%1 %2 %3 %4  %5\n")
               .arg(QStringLiteral("benchmark"), -44)
               .arg(QStringLiteral("median"), 12)
               .arg(QStringLiteral("MB/s"), 9)
               .arg(QStringLiteral("t/t(own)"), 8)
               .arg(QStringLiteral("counters"));
    for (const Row &row : rows) {
        QString ratio;
        if (row.name.startsWith(QLatin1String("json/"))) {
            // Looks up the same key, so "json/qt/wire" at 3 ms against 1 ms for the own reader
            // prints "3.00x", and the own reader's row prints "1.00x".
            const double own = ownJson.value(row.name.section(QLatin1Char('/'), 2));
            // How many times faster the program's reader is than this one.
            if (own > 0)
                ratio = QString::number(row.time / own, 'f', 2) + QLatin1Char('x');
        }
        QStringList counters;
        for (auto it = row.counters.begin(); it != row.counters.end(); ++it) {
            const double v = it.value();
            QString text;
            // The "lines" counter is registered as an inverted rate, so its value is seconds per
            // line and is shown as a time.
            if (it.key() == QLatin1String("lines"))
                text = timeText(v) + QStringLiteral("/line");
            else if (v != 0 && (qAbs(v) < 0.01 || qAbs(v) >= 1e6))
                text = QString::number(v, 'g', 4);
            else
                text = QString::number(v, 'f', qAbs(v) >= 100 ? 0 : 2);
            counters << it.key() + QLatin1Char('=') + text;
        }
        // The MB/s column is blank when there is no byte rate and divides by 1e6; a failed run
        // shows its error message in place of the counters.
        out << QStringLiteral("%1 %2 %3 %4  %5\n")
                   .arg(row.name, -44)
                   .arg(timeText(row.time), 12)
                   .arg(row.bytesPerSecond > 0 ? QString::number(row.bytesPerSecond / 1e6, 'f', 1) : QString(), 9)
                   .arg(ratio, 8)
                   .arg(row.error.isEmpty() ? counters.join(QLatin1Char(' ')) : QStringLiteral("failed: ") + row.error);
    }

    // The long session's memory, beside its goal.
    constexpr double growthGoal = 100;
    for (const Row &row : rows) {
        if (!row.name.startsWith(QLatin1String("road/long-session")) || !row.error.isEmpty())
            continue;
        // QMap::value gives 0 for a missing counter, so a row without growth_B_per_status reports
        // 0 B and "met".
        const double growth = row.counters.value(QStringLiteral("growth_B_per_status"));
        out << QStringLiteral("\nlong session (one track, %1 statuses shown, %2 s)\n")
                   .arg(row.counters.value(QStringLiteral("shown")), 0, 'f', 0)
                   .arg(row.counters.value(QStringLiteral("wall_s")), 0, 'f', 0);
        out << QStringLiteral("  resident after 100,000 shown  %1 MiB\n")
                   .arg(row.counters.value(QStringLiteral("rss_100k_MiB")), 8, 'f', 1);
        out << QStringLiteral("  resident after 500,000 shown  %1 MiB\n")
                   .arg(row.counters.value(QStringLiteral("rss_500k_MiB")), 8, 'f', 1);
        out << QStringLiteral("  growth per further status     %1 B    goal: under %2 B, %3\n")
                   .arg(growth, 8, 'f', 1)
                   .arg(growthGoal, 0, 'f', 0)
                   .arg(growth < growthGoal ? QStringLiteral("met") : QStringLiteral("NOT met"));
    }

    if (!ipbFile.isEmpty()) {
        QFile file(ipbFile);
        // If this file cannot be opened it is skipped without a message, and the exit code is
        // still 0.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            out << QStringLiteral("\ninstructions per byte (callgrind)\n");
            out << QString::fromUtf8(file.readAll());
        }
    }
    return 0;
}
