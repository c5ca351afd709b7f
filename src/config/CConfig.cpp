/*
 * Loads and saves the single configuration record as one small XML-like element. Saving writes
 * each field as an attribute. The account fields and alert address are scrambled under the build's
 * key phrase, with their quote and newline characters swapped for marker words. Loading finds each
 * attribute by plain text search and reverses that. A failed save leaves the previous file in
 * place, and parse overwrites every field, giving empty or false for absent attributes.
 */
#include "config/CConfig.h"

#include "buildsettings.h"
#include "util/CFileUtil.h"
#include "util/CScrambler.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTemporaryFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
// Marker words written in place of a double quote and a line feed inside scrambled values;
// plainValue turns them back before decoding.
const QString quoteStandIn = QStringLiteral("no-quote");
const QString lineFeedStandIn = QStringLiteral("new-line");

QString keyPhrase()
{
    return QString::fromUtf8(BuildSettings::configKeyPhrase);
}

QString flag(bool on)
{
    // parse treats only "1" as true, so any other stored text reads back as false.
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// A stored form may hold the two characters an attribute value cannot.
QString attributeForm(CScrambler &scrambler, const QString &value)
{
    // The scrambler is shared across fields, so each call sets its own text before encoding.
    scrambler.setText(value);
    scrambler.encode();
    QString form = scrambler.text();
    form.replace(QLatin1Char('"'), quoteStandIn);
    form.replace(QLatin1Char('\n'), lineFeedStandIn);
    return form;
}

// Restores the markers first, then decodes, which is the reverse of attributeForm's order.
QString plainValue(CScrambler &scrambler, const QString &attribute)
{
    QString stored = attribute;
    stored.replace(quoteStandIn, QStringLiteral("\""));
    stored.replace(lineFeedStandIn, QStringLiteral("\n"));
    scrambler.setText(stored);
    scrambler.decode();
    return scrambler.text();
}

// Replaces the file at path whole, or leaves it as it was. The text goes to a
// temporary file beside it, which is created for its owner only (it holds the
// account), every write is checked, and only then it takes the old file's place.
bool replaceFile(const QString &path, const QString &text)
{
    // An empty path or empty text is refused rather than written out.
    if (path.isEmpty() || text.isEmpty())
        return false;
    // A link stays a link: its target is replaced.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink())
        target = info.symLinkTarget();

    // Created with mode 0600, never with the old file's mode; set again so that no umask changes it.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open() || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // Text mode writes each \n as the platform's line ending.
    file.setTextModeEnabled(true);
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    stream << text;
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.flush())
        return false;
    // A full disk may only show when the data reaches it; a file system without fsync is no failure.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return false;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return false;
    // The temporary file takes the target's name in one step. If the rename fails, auto-removal is
    // still on and the temporary file is deleted.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // After a successful rename the temporary name no longer exists, so auto-removal is turned
    // off.
    file.setAutoRemove(false);
    return true;
}
} // namespace

CConfig::CConfig() = default;

bool CConfig::isComplete() const
{
    // For example, a stored account with an empty track list is still incomplete.
    return !m_track.isEmpty() && !m_ident.isEmpty() && !m_passwd.isEmpty();
}

const QString &CConfig::track() const
{
    return m_track;
}

const QString &CConfig::ident() const
{
    return m_ident;
}

const QString &CConfig::passwd() const
{
    return m_passwd;
}

bool CConfig::autoUpdateCheck() const
{
    return m_autoUpdateCheck;
}

bool CConfig::resolveTimeStamps() const
{
    return m_resolveTimeStamps;
}

bool CConfig::recordStreamsToDisk() const
{
    return m_recordStreamsToDisk;
}

void CConfig::setTrack(const QString &track)
{
    m_track = track;
}

void CConfig::setIdent(const QString &ident)
{
    m_ident = ident;
}

void CConfig::setPasswd(const QString &passwd)
{
    m_passwd = passwd;
}

void CConfig::setAutoUpdateCheck(bool on)
{
    m_autoUpdateCheck = on;
}

void CConfig::setResolveTimeStamps(bool on)
{
    m_resolveTimeStamps = on;
}

void CConfig::setRecordStreamsToDisk(bool on)
{
    m_recordStreamsToDisk = on;
}

bool CConfig::alerts() const
{
    return m_alerts;
}

void CConfig::setAlerts(bool on)
{
    m_alerts = on;
}

const QString &CConfig::alertAddr() const
{
    return m_alertAddr;
}

void CConfig::setAlertAddr(const QString &addr)
{
    m_alertAddr = addr;
}

quint32 CConfig::alertIntensityIndex() const
{
    return m_alertIntensityIndex;
}

void CConfig::setAlertIntensityIndex(quint32 index)
{
    m_alertIntensityIndex = index;
}

bool CConfig::load(const QString &path)
{
    const CFileUtil files;
    if (!files.fileExists(path))
        return false;
    const QString text = files.readTextFile(path);
    // A truncated file lacks the closing mark; an unreadable one is null and lacks both.
    if (!text.contains(QLatin1String("<tressolyConfig")) || !text.contains(QLatin1String("</tressolyCo")))
        return false;
    return parse(text);
}

bool CConfig::save(const QString &path) const
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(keyPhrase());

    QString text;
    text += QStringLiteral("<?xml version=\"1.0\"?>\n");
    text += QStringLiteral("<tressolyConfig v=\"1\">\n");
    // The track list is stored as plain text; only the account fields and the alert address go
    // through attributeForm.
    text += QStringLiteral("<config track=\"") + m_track + QStringLiteral("\" ");
    text += QStringLiteral("alerts=\"") + flag(m_alerts) + QStringLiteral("\" ");
    text += QStringLiteral("autoUpdateCheck=\"") + flag(m_autoUpdateCheck) + QStringLiteral("\" ");
    text += QStringLiteral("resolveTimeStamps=\"") + flag(m_resolveTimeStamps) + QStringLiteral("\" ");
    text += QStringLiteral("recordStreamsToDisk=\"") + flag(m_recordStreamsToDisk) + QStringLiteral("\" ");
    text += QStringLiteral("ident=\"") + attributeForm(scrambler, m_ident) + QStringLiteral("\" ");
    text += QStringLiteral("passwd=\"") + attributeForm(scrambler, m_passwd) + QStringLiteral("\" ");
    text += QStringLiteral("alertAddr=\"") + attributeForm(scrambler, m_alertAddr) + QStringLiteral("\" ");
    text += QStringLiteral("alertIntensityIndex=\"") + QString::number(m_alertIntensityIndex)
        + QStringLiteral("\" ");
    text += QStringLiteral("/>\n");
    text += QStringLiteral("</tressolyConfig>\n");

    return replaceFile(path, text);
}

bool CConfig::parse(const QString &xml)
{
    CScrambler scrambler;
    scrambler.setKeyPhrase(keyPhrase());

    const QString one = QStringLiteral("1");
    m_track = attribute(xml, QStringLiteral("track"));
    m_alerts = attribute(xml, QStringLiteral("alerts")) == one;
    // Read as an int, as the file has always been read: no number gives 0.
    const int intensity = attribute(xml, QStringLiteral("alertIntensityIndex")).toInt(nullptr, 10);
    m_alertIntensityIndex = static_cast<quint32>(intensity);
    m_autoUpdateCheck = attribute(xml, QStringLiteral("autoUpdateCheck")) == one;
    m_resolveTimeStamps = attribute(xml, QStringLiteral("resolveTimeStamps")) == one;
    m_recordStreamsToDisk = attribute(xml, QStringLiteral("recordStreamsToDisk")) == one;
    // Each scrambled field is read back with the same key phrase it was saved under.
    m_ident = plainValue(scrambler, attribute(xml, QStringLiteral("ident")));
    m_passwd = plainValue(scrambler, attribute(xml, QStringLiteral("passwd")));
    m_alertAddr = plainValue(scrambler, attribute(xml, QStringLiteral("alertAddr")));
    return true;
}

// Works on the Latin-1 form of the text and takes the first name=" found anywhere. For track="a,b"
// it returns a,b.
QString CConfig::attribute(const QString &xml, const QString &name) const
{
    const QByteArray text = xml.toLatin1();
    const QByteArray opening = name.toLatin1() + "=\"";
    const qsizetype start = text.indexOf(opening);
    if (start < 0)
        return QStringLiteral("");
    const qsizetype valueStart = start + opening.size();
    const qsizetype end = text.indexOf('"', valueStart);
    if (end < 0)
        return QStringLiteral("");
    return QString::fromLatin1(text.mid(valueStart, end - valueStart));
}
